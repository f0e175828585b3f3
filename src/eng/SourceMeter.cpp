/*
 * Drives the source meter through the gpib wrappers. Find tries boards 0 to kBoards-1 in turn: it
 * opens the device at kAddress, checks that a listener answers, clears the device and matches its
 * *IDN? reply. The descriptor and board kept from that search serve every later Write, Read and
 * Query, and each checked call that fails shows the GPIB report with its caption. Abandon and
 * TakeOffline do nothing once descriptor_ is -1, so any path may call them.
 */
#include "SourceMeter.h"

#include "EngHost.h"
#include "Gpib.h"
#include "GpibError.h"

namespace {

constexpr int kTimeout10s = 13;
constexpr int kSendEoi = 1;
constexpr const char kKeithley2400[] = "KEITHLEY INSTRUMENTS INC.,MODEL 2400";

bool Failed(int status) { return (status & gpib::ERR) != 0; }

}  // namespace

void SourceMeter::Report(const QString& caption) const {
    ShowGpibError(host_.ui, host_.parent, caption);
}

// Only a missing listener moves the search on to the next board. A missing interface, or any
// failure after a listener answered, ends the search. Three boards without a listener return
// false.
bool SourceMeter::Find() {
    for (int board = 0; board < kBoards; ++board) {
        switch (TryBoard(board)) {
            case Outcome::kFound:
                return true;
            case Outcome::kEnd:
                return false;
            case Outcome::kNoListener:
                break;
        }
    }
    return false;
}

SourceMeter::Outcome SourceMeter::TryBoard(int board) {
    descriptor_ = gpib::ibdev(board, kAddress, 0, kTimeout10s, kSendEoi, 0);
    board_ = board;
    if (descriptor_ < 0) {
        Report("No GPIB interface found.");
        host_.status("No GPIB interface found.");
        return Outcome::kEnd;
    }
    short listener = 0;
    gpib::ibln(descriptor_, kAddress, 0, &listener);
    // A device opened on a board where nobody listens at kAddress is taken offline before the next
    // board is tried.
    if (listener != 1) {
        host_.status("No listener found.");
        TakeOffline();
        return Outcome::kNoListener;
    }
    if (Failed(gpib::ibclr(descriptor_))) {
        Report("ibclr Error");
        return GiveUp("ibclr Error");
    }
    std::string identity;
    if (!Write("*IDN?", "ibwrt Error")) return GiveUp("ibwrt Error");
    if (!Read(identity, "ibrd Error")) return GiveUp("ibrd Error");
    // An unknown instrument is not commanded, only released.
    if (identity.compare(0, sizeof kKeithley2400 - 1, kKeithley2400) != 0)
        return GiveUp("Cannot find Keithley 2400.");
    host_.status("Keithley 2400 found.");
    return Outcome::kFound;
}

SourceMeter::Outcome SourceMeter::GiveUp(const QString& status) {
    host_.status(status);
    TakeOffline();
    return Outcome::kEnd;
}

bool SourceMeter::Write(const std::string& command, const QString& errorCaption) {
    if (!Failed(gpib::ibwrt(descriptor_, command.data(), static_cast<long>(command.size()))))
        return true;
    Report(errorCaption);
    return false;
}

void SourceMeter::WriteUnchecked(const std::string& command) {
    gpib::ibwrt(descriptor_, command.data(), static_cast<long>(command.size()));
}

bool SourceMeter::Read(std::string& reply, const QString& errorCaption) {
    char buffer[kReplyLimit];
    reply.clear();
    if (Failed(gpib::ibrd(descriptor_, buffer, kReplyLimit))) {
        Report(errorCaption);
        return false;
    }
    // ibcntl holds the byte count of this read. Capping it at the buffer size keeps assign inside
    // buffer, and dropping one byte removes the terminator: 12 bytes received give an 11-byte
    // reply.
    long count = gpib::ibcntl;
    if (count > kReplyLimit) count = kReplyLimit;
    if (count > 0) reply.assign(buffer, count - 1);  // the instrument's line terminator
    return true;
}

bool SourceMeter::Query(const std::string& command, std::string& reply, const QString& writeCaption,
                        const QString& readCaption) {
    return Write(command, writeCaption) && Read(reply, readCaption);
}

void SourceMeter::Abandon() {
    if (!Held()) return;
    Write(":OUTP:STAT 0", ":OUTP:STAT 0 Error");
    TakeOffline();
}

void SourceMeter::TakeOffline() {
    if (!Held()) return;
    if (Failed(gpib::ibonl(descriptor_, 0))) Report("ibonl Error");
    if (Failed(gpib::ibonl(board_, 0))) Report("ibonl Error");
    descriptor_ = -1;
}
