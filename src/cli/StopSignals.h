// How a run of qv7x is asked to stop: SIGINT, SIGTERM and SIGHUP, and a closed output (EPIPE, with
// SIGPIPE ignored so that the write fails instead of killing the process). The run notices the
// request between bus transfers, puts the table select back, and then ends as the signal would
// have ended it.
#pragma once

// Installs the handlers (the executable does; a test calling RunCli in process does not).
void CatchStopSignals();
// The signal that asked to stop, 0 while none did.
int StopSignal();
inline bool StopRequested() { return StopSignal() != 0; }
// Records a stop for `signal` (the output found closed: SIGPIPE).
void RequestStop(int signal);
// After the run: when a signal asked it to stop, ends the process by that signal, with its
// default action, so the caller sees the usual status (130 for Ctrl-C in a shell).
void EndAsStopped();
