// The Keithley 2400 on GPIB as the sweeps use it: the search over interface boards 0 to 2, text
// commands and replies with their error reports, and taking it offline. Every failure of a call
// is shown as the GPIB error report with the caption the sweep names.
#pragma once

#include <QString>
#include <string>

struct EngHost;

class SourceMeter {
  public:
    static constexpr int kAddress = 23;
    static constexpr int kBoards = 3;
    static constexpr int kReplyLimit = 100;

    explicit SourceMeter(const EngHost& host) : host_(host) {}

    // The caller has shown "Testing..." before. True when a Keithley 2400 answered; the status
    // box tells the outcome either way.
    bool Find();

    // The exact text, no terminator added. False (after the report) on ERR.
    bool Write(const std::string& command, const QString& errorCaption);
    // The same without looking at the status (the source level of the voltage sweep).
    void WriteUnchecked(const std::string& command);
    // One reply of at most 100 bytes, without its last byte. False (after the report) on ERR.
    bool Read(std::string& reply, const QString& errorCaption);
    // A command and its reply; the error captions of the write and of the read.
    bool Query(const std::string& command, std::string& reply, const QString& writeCaption,
               const QString& readCaption);

    // After a failure once the instrument is known: output off first, so that it is never
    // left forcing after an error, then offline.
    void Abandon();
    // Device, then the board it was found on, each with "ibonl Error" on ERR. Nothing when no
    // device is held.
    void TakeOffline();

    bool Held() const { return descriptor_ >= 0; }
    int Board() const { return board_; }

  private:
    enum class Outcome { kFound, kNoListener, kEnd };
    Outcome TryBoard(int board);
    // Ends the search after a failure: the status text, then the device and board offline.
    Outcome GiveUp(const QString& status);
    void Report(const QString& caption) const;

    const EngHost& host_;
    int descriptor_ = -1;
    int board_ = -1;
};
