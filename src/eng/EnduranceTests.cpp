/*
 * Engineering tests that drive the chip and board lines directly through an EngHost: EEPROM write
 * cycling, temperature logging, repeated 2-wire reads, and pulsing P6. The two logging tests start
 * through BeginLoggedTest and write a text file in the data folder; all four report through the
 * host's status and progress callbacks and check host.Stopped between steps, so a stop ends them
 * at the next check with a count of what was done.
 */
#include "EnduranceTests.h"

#include <QDateTime>
#include <string>
#include <vector>

#include "Conversions.h"
#include "DataFolder.h"
#include "EngHost.h"
#include "EvalBoard.h"
#include "MemoryMap.h"
#include "SweepLog.h"
#include "TextFile.h"
#include "Transactions.h"
#include "WaitCursor.h"

namespace {

constexpr uint8_t kPattern = 0x55;
// Each WriteBlockAt call writes one page of this many bytes.
constexpr int kPageBytes = 8;
constexpr int kPages = Reg::kLutTemperatureEntries / kPageBytes;  // nine pages from 80h
// Given after every page, whether or not its write succeeded.
constexpr int kEepromWriteMs = 20;
constexpr int kSettleMs = 1000;
constexpr int kBlockCycles = 1000;   // cycles between two verifications
constexpr int kLogBlockLength = 10;  // temperature, Vcc, MON1 to MON3
constexpr const char* kCycles = "cycles";
constexpr const char* kSamples = "samples";

// Formats like QString::asprintf and hands back a std::string for TextFile::Write.
std::string Printf(const char* format, auto... values) {
    return QString::asprintf(format, values...).toStdString();
}

// How the two logging tests begin: the board asked for, the status shown, the log created in
// the data folder. False when the test ends there (nothing has been sent to the chip).
bool BeginLoggedTest(const EngHost& host, const char* status, TextFile& log, const char* name) {
    if (!host.board.BoardPresent()) {
        host.Message("No EV Kit found.");
        return false;
    }
    host.status(status);
    std::string error;
    // Both a missing data folder and a file that cannot be created end here with the same status.
    if (EnsureDataFolder(error) && log.Create(DataPath(name))) return true;
    host.status("Can't open file.\r\n");
    return false;
}

// readFails counts a failed addressing once per verification plus each byte that could not be
// read; bad counts only bytes that were read and differed from the pattern.
struct CycleCounts {
    int done = 0;
    int bad = 0;
    int writeFails = 0;
    int readFails = 0;
};

// One cycle: 55h into every temperature entry, page by page, each page given its write time.
bool WriteOneCycle(const EngHost& host) {
    const std::vector<uint8_t> page(kPageBytes, kPattern);
    bool ok = true;
    for (int p = 0; p < kPages; ++p) {
        // The write comes before && ok, so every page is still written after one fails; any failed
        // page makes the whole cycle count as a single write fail.
        ok = WriteBlockAt(host.board, host.device, uint8_t(Reg::kLutFirst + p * kPageBytes), page)
                 .ok &&
             ok;
        host.Pause(kEepromWriteMs);
    }
    return ok;
}

// Reads the 72 entries step by step, so that each failed read is counted on its own.
void Verify(const EngHost& host, CycleCounts& counts) {
    EvalBoard& board = host.board;
    bool addressed = board.BoardStart();
    addressed = board.BoardWriteByte(WriteAddressOf(host.device)) && addressed;
    addressed = board.BoardWriteByte(Reg::kLutFirst) && addressed;
    addressed = board.BoardStart() && addressed;
    addressed = board.BoardWriteByte(ReadAddressOf(host.device)) && addressed;
    // A failed addressing is counted, but the byte reads still go ahead and are counted on their
    // own.
    if (!addressed) ++counts.readFails;
    for (int i = 0; i < Reg::kLutTemperatureEntries; ++i) {
        const bool last = i + 1 == Reg::kLutTemperatureEntries;
        uint8_t byte = 0;
        // The last byte is read without acknowledgement and followed by STOP, which ends the read
        // transaction on the bus.
        bool ok = board.BoardReadByte(last ? EvalBoard::kNoAckRead : EvalBoard::kAckRead, byte);
        if (last) ok = board.BoardStop() && ok;
        // A byte that failed to read is not compared with the pattern, so it never adds to bad.
        if (!ok)
            ++counts.readFails;
        else if (byte != kPattern)
            ++counts.bad;
    }
}

std::string CountsLine(const char* verdict, const CycleCounts& c) {
    return Printf("%s at %d writes with %d bad bytes. 2W WR fails:%d, 2W RD fails:%d\r\n", verdict,
                  c.done, c.bad, c.writeFails, c.readFails);
}

// Runs one block of cycles; false when the user stopped it, after the cycle in progress. A stop
// that came during the last block's settling or verification is answered before any write.
bool CycleBlock(const EngHost& host, CycleCounts& counts, int total) {
    for (int i = 0; i < kBlockCycles; ++i) {
        // Checked before each cycle, so at most the cycle in progress is finished after a stop.
        if (host.Stopped()) return false;
        if (!WriteOneCycle(host)) ++counts.writeFails;
        host.progress(++counts.done, total, kCycles);
    }
    return !host.Stopped();
}

}  // namespace

void CycleEeprom(const EngHost& host, int cycles) {
    TextFile log;
    if (!BeginLoggedTest(host, "EEPROM Write Cycling...", log, "QV7XEECycle.txt")) return;
    SweepLogCloser closer{log, host};
    WaitCursor wait;
    const bool qv7b = host.deviceVariant == Variant::kQV7B;
    log.Write("QV7x EEPROM Write Cycling\r\n\r\n");
    log.Write(qv7b ? "Table 4 (Resistor 0)\r\n" : "Table 2 (Resistor 0)\r\n");
    // The table select is set to the table for resistor 0 before any cycle, so the writes from 80h
    // land in that table.
    WriteByteAt(host.board, host.device, Reg::kTableSelect,
                uint8_t(LutTableFor(host.deviceVariant, 0)));
    CycleCounts counts;
    // Rounded up to whole blocks: 1500 asked gives (1500 + 999) / 1000 * 1000 = 2000. Zero or a
    // negative count gives 0, the loop never runs, and the log says Done at once.
    const int total = cycles > 0 ? (cycles + kBlockCycles - 1) / kBlockCycles * kBlockCycles : 0;
    // Blocks are always whole, so with 1500 asked two blocks run, 2000 cycles are written, and the
    // table is verified after 1000 and after 2000.
    while (cycles > 0 && counts.done < cycles) {
        if (!CycleBlock(host, counts, total)) {
            // The status's own words, so that log and status name the count alike.
            host.StoppedAfter(counts.done, total, kCycles);
            log.Write(
                StoppedAfterText(counts.done, total, kCycles) +
                Printf(" 2W WR fails:%d, 2W RD fails:%d\r\n", counts.writeFails, counts.readFails));
            return;
        }
        // The chip is left to settle for a second before the verification read.
        host.Pause(kSettleMs);
        Verify(host, counts);
        // Any bad byte ends the run; bad adds up over verifications, but only its first nonzero
        // value ever reaches here.
        if (counts.bad > 0) {
            host.status(
                QString::asprintf("Failed at %d with %d bad bytes.", counts.done, counts.bad));
            log.Write(CountsLine("Failed", counts));
            return;
        }
        host.status(QString::asprintf("Passed %d writes...", counts.done));
        log.Write(CountsLine("Passed", counts));
    }
    host.status("Done.");
    log.Write(
        Printf("Done.  2W WR fails:%d, 2W RD fails:%d\r\n", counts.writeFails, counts.readFails));
}

void LogTemperature(const EngHost& host, int samples, int delayMs) {
    TextFile log;
    if (!BeginLoggedTest(host, "Now logging temperature...", log, "QV7XLogTemp.txt")) return;
    SweepLogCloser closer{log, host};
    WaitCursor wait;
    const QDateTime start = QDateTime::currentDateTime();
    log.Write(Printf("QV7x Temperature logger\t#Samples:%d\tDelay(ms):%d\r\n", samples, delayMs));
    log.Write(Printf("Starting Time:%d/%d/%d\t%d:%02d:%02d\r\n\r\n", start.date().month(),
                     start.date().day(), start.date().year(), start.time().hour(),
                     start.time().minute(), start.time().second()));
    log.Write("Time\tTemp\tTempC\tVccd\tMON1d\tMON2d\tMON3d\r\n");
    // Elapsed time in the log is the sum of the delays, not the clock: with 500 ms the rows read
    // 0, 500, 1000 and so on.
    int time = 0;
    for (int sample = 1; sample <= samples; ++sample) {
        TransferResult read =
            ReadBlockAt(host.board, host.device, Reg::kConverterBlock, kLogBlockLength);
        // A failed read ends the run, leaving the failure text as the log's last line, without a
        // line end.
        if (!read.ok) {
            QString failure = QString::asprintf("2-wire fail at sample #: %d.", sample);
            host.status(failure);
            log.Write(failure.toStdString());
            return;
        }
        const std::vector<uint8_t>& b = read.bytes;
        // Big-endian words: bytes 2i and 2i+1, so 01h then 2Ch give 300; words 0 to 4 fill the
        // Temp, Vccd and MON1d to MON3d columns.
        auto word = [&](int i) { return b[2 * i] * 256 + b[2 * i + 1]; };
        const double celsius = DecodeTemperature(b[0], b[1], true);
        const std::string tempC = FormatFixed(celsius, 4);  // "%3.4f"
        log.Write(Printf("%d\t%d\t%s\t%d\t%d\t%d\t%d\r\n", time, word(0), tempC.c_str(), word(1),
                         word(2), word(3), word(4)));
        host.status(
            QString::asprintf("Sample %d: %d.  \u00B0C:%s", sample, word(0), tempC.c_str()));
        host.progress(sample, samples, kSamples);
        host.ui.Delay(delayMs);
        time += delayMs;
        // A stop during the last delay comes when every sample is taken: the run is done.
        if (host.Stopped() && sample < samples) {
            // Like a failed sample: the status text as the last line, without a line end.
            host.StoppedAfter(sample, samples, kSamples);
            log.Write(StoppedAfterText(sample, samples, kSamples));
            return;
        }
    }
    host.status(" Done.");
}

// Each read is the same eight-step 2-wire transaction that reads two bytes from the temperature
// register; each failed step sets its own bit in mask, from 80h for the first START down to 01h
// for STOP, so a failed second START and final read show as 12.
void StressReads(const EngHost& host, int reads) {
    WaitCursor wait;
    EvalBoard& board = host.board;
    if (!board.BoardPresent()) return;
    host.status("Now Testing...");
    auto pulse = [&](uint8_t line) {
        board.BoardSetLine(line, 1);
        board.BoardSetLine(line, 0);
    };
    int failures = 0;
    for (int read = 1; read <= reads; ++read) {
        pulse(BoardLine::kF2);  // a marker at the start of every read
        uint8_t mask = 0, byte = 0;
        auto step = [&](bool ok, uint8_t bit) {
            if (ok) return;
            // One F1 pulse per failed step, so the failures of a read follow its F2 marker on the
            // line.
            pulse(BoardLine::kF1);
            mask |= bit;
        };
        step(board.BoardStart(), 0x80);
        step(board.BoardWriteByte(WriteAddressOf(host.device)), 0x40);
        step(board.BoardWriteByte(Reg::kTemperature), 0x20);
        step(board.BoardStart(), 0x10);
        step(board.BoardWriteByte(ReadAddressOf(host.device)), 0x08);
        step(board.BoardReadByte(EvalBoard::kAckRead, byte), 0x04);
        step(board.BoardReadByte(EvalBoard::kNoAckRead, byte), 0x02);
        step(board.BoardStop(), 0x01);
        if (mask != 0) {
            ++failures;
            host.status(QString::asprintf("2-wire fails: %d,  Read#: %d, Location: %02X", failures,
                                          read, mask));
        }
        host.progress(read, reads, "reads");
        // Progress is shown first, so a stop reports the read just finished among those done.
        if (host.Stopped()) return host.StoppedAfter(read, reads, "reads");
    }
    host.status(failures == 0 ? QString::asprintf("No 2-wire failures.  No of Reads: %d", reads)
                              : QString("....Done"));
}

void WiggleP6(const EngHost& host, int risingEdges, bool leaveHigh) {
    EvalBoard& board = host.board;
    if (!board.BoardPresent()) return;
    // Out-of-range counts are turned away before anything is sent on the bus.
    if (risingEdges < 1 || risingEdges > 10) {
        host.Message("Invalid # of rising edges: 1-10");
        host.status("Wiggling not performed!");
        return;
    }
    // The address is left hanging on purpose: no STOP follows.
    bool ok = board.BoardStart();
    ok = board.BoardWriteByte(WriteAddressOf(host.device)) && ok;
    for (int i = 0; i < 8; ++i) {
        ok = board.BoardSetLine(BoardLine::kFA, 1) && ok;
        ok = board.BoardSetLine(BoardLine::kFA, 0) && ok;
    }
    int edges = 0;
    // Stop is checked before each edge; every edge drives P6 low and then high, so after the loop
    // the line stands high.
    while (edges < risingEdges && !host.Stopped()) {
        ok = board.BoardSetLine(BoardLine::kF6, 0) && ok;
        ok = board.BoardSetLine(BoardLine::kF6, 1) && ok;
        host.progress(++edges, risingEdges, "rising edges");
    }
    // Taken after a stop as well, so an unchecked Leave high still brings P6 low.
    if (!leaveHigh) ok = board.BoardSetLine(BoardLine::kF6, 0) && ok;
    // A stop is reported instead of the result, even when every line change succeeded.
    if (edges < risingEdges) return host.StoppedAfter(edges, risingEdges, "rising edges");
    host.status(ok ? QString::asprintf("Done wiggling P6 for %d rising edges.", risingEdges)
                   : QString("Error wiggling P6."));
}
