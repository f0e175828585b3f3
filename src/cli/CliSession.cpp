/*
 * Holds one qv7x run: the parsed arguments, its output and error streams, and the BoardSession it
 * opens. Connect must succeed before Session, Board, Bus or SaveTableSelect are used, because they
 * dereference session_. Finish closes the session if one was opened.
 */
#include "CliSession.h"

#include <ostream>

#include "StopSignals.h"

CliSession::CliSession(const CliArgs& a, std::ostream& o, std::ostream& e)
    : args(a), out(o), err(e) {}

CliSession::~CliSession() = default;

bool CliSession::Connect() {
    Failure failure;
    // kAfterStop asks the session to restore the saved table select when a stop ends the command.
    session_ = BoardSession::Open(args.port, args.variant, args.address,
                                  BoardSession::PutBack::kAfterStop, failure);
    if (!session_) {
        Fail(failure);
        return false;
    }
    // Attaches the signal check to the session's stop token, so a signal ends later transfers.
    session_->Stop().SetCheck(StopRequested);
    return true;
}

bool CliSession::SaveTableSelect() {
    Failure failure;
    if (session_->SaveTableSelect(failure)) return true;
    Fail(failure);
    return false;
}

void CliSession::Finish() {
    if (session_) session_->Close();
}

int CliSession::Fail(const std::string& text, int status) {
    err << "qv7x: " << text << "\n";
    if (status == ExitStatus::kUsage) err << "Try 'qv7x --help'.\n";
    err.flush();
    return status;
}

int CliSession::Fail(const Failure& failure) {
    // A stop prints nothing but still exits with kFailed.
    if (failure.fault == Fault::kStopped) return ExitStatus::kFailed;
    return Fail(failure.text);
}

int CliSession::FailedTransfer(const std::string& what) {
    Failure failure;
    session_->Explain(failure, what);
    return Fail(failure);
}
