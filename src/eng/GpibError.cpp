/*
 * Builds the report shown when an instrument call fails, from the library's status variables. The
 * report holds the caption, the status word in hex followed by the names of its set bits (highest
 * first), the error number with its name, and the count in hex. ShowGpibError reads the current
 * status and builds that text. When the library itself could not be used, it adds the note naming
 * the library, then shows everything as a critical message.
 */
#include "GpibError.h"

#include "Gpib.h"
#include "UiServices.h"

namespace {

struct StatusBit {
    int32_t mask;
    const char* name;
};
// Highest first; 0200h and 0400h have no name and are never reported.
constexpr StatusBit kStatusBits[] = {
    {gpib::ERR, "ERR"},   {gpib::TIMO, "TIMO"}, {gpib::END, "END"},   {gpib::SRQI, "SRQI"},
    {gpib::RQS, "RQS"},   {gpib::CMPL, "CMPL"}, {gpib::LOK, "LOK"},   {gpib::REM, "REM"},
    {gpib::CIC, "CIC"},   {gpib::ATN, "ATN"},   {gpib::TACS, "TACS"}, {gpib::LACS, "LACS"},
    {gpib::DTAS, "DTAS"}, {gpib::DCAS, "DCAS"},
};

// Only the listed error numbers have names; any other number gives an empty suffix, so the report
// shows the bare number. Each name starts with a space so that it follows the number directly.
const char* ErrorName(int32_t error) {
    switch (error) {
        case 0:
            return " EDVR <DOS Error>";
        case 1:
            return " ECIC <Not CIC>";
        case 2:
            return " ENOL <No Listener>";
        case 3:
            return " EADR <Address error>";
        case 4:
            return " EARG <Invalid argument>";
        case 5:
            return " ESAC <Not Sys Ctrlr>";
        case 6:
            return " EABO <Op. aborted>";
        case 7:
            return " ENEB <No GPIB board>";
        case 10:
            return " EOIP <Async I/O in prg>";
        case 11:
            return " ECAP <No capability>";
        case 12:
            return " EFSO <File sys. error>";
        case 14:
            return " EBUS <Command error>";
        case 15:
            return " ESTB <Status byte lost>";
        case 16:
            return " ESRQ <SRQ stuck on>";
        case 20:
            return " ETAB <Table Overflow>";
        default:
            return "";
    }
}

}  // namespace

QString GpibErrorText(const QString& caption, int32_t status, int32_t error, int32_t count) {
    // The cast to unsigned prints a negative word as hex digits without a minus sign. For example,
    // ERR with CMPL (8100h) reads "&H8100 < ERR CMPL >".
    QString text = caption + "  ibsta = &H" + QString::number(static_cast<uint32_t>(status), 16);
    text += " <";
    for (const StatusBit& bit : kStatusBits)
        if (status & bit.mask) text += QString(" ") + bit.name;
    text += " >";
    text += "\niberr = " + QString::number(error) + ErrorName(error);
    text += "\nibcntl = " + QString::number(static_cast<uint32_t>(count), 16);
    return text;
}

void ShowGpibError(UiServices& ui, QWidget* parent, const QString& caption) {
    QString text = GpibErrorText(caption, gpib::ibsta, gpib::iberr, gpib::ibcntl);
    // The report's codes say nothing of the library itself: where it was the library that
    // failed, a line below it says which one the program looks for.
    if (gpib::iberr == gpib::EDVR && gpib::ibcntl == gpib::kLibraryUnusable)
        text += QString("\n\n") + gpib::kLibraryMissingNote;
    ui.CriticalMessage(parent, text);
}
