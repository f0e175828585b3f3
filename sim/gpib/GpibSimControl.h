// The switches of the simulated GPIB library (libgpib.so.0 built from sim/gpib). Tests link the
// library and call these; a person sets QV7X_GPIB_SIM instead (see README.md beside this file).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Back to the defaults: one interface board (index 0), the Keithley 2400 on it at primary
// address 23 with its output on, sourcing 1 V, no failure armed, an empty call record.
void qv7xsim_gpib_reset(void);
// Interface boards 0 to count-1 exist; 0 makes every ibdev fail.
void qv7xsim_gpib_set_boards(int count);
// The board the instrument hangs on; -1: no listener anywhere.
void qv7xsim_gpib_set_instrument_board(int board);
void qv7xsim_gpib_set_identity(const char* identity);
void qv7xsim_gpib_set_output(int on);
// What :SOUR:FUNC:MODE? answers ("VOLT", "CURR", or anything else).
void qv7xsim_gpib_set_function(const char* function);
void qv7xsim_gpib_set_levels(double volts, double amps);
// The `nth` call (from 1, counted since the reset) of the named entry point ("ibwrt", "ibrd",
// "ibclr", "ibonl", "ibln", "ibdev") fails with ERR and this error code, and does nothing.
void qv7xsim_gpib_fail_call(const char* name, int nth, int iberr);
// Ohms between the terminals, asked at every reading (the simulated chip's resistor).
void qv7xsim_gpib_set_load(double (*load)(void* context), void* context);
// Told of every new source voltage.
void qv7xsim_gpib_set_level_listener(void (*listener)(void* context, double volts), void* context);
// Every call since the reset, one line each ("ibwrt 32 *IDN?", "ibrd 32 100", ...).
const char* qv7xsim_gpib_calls(void);
int qv7xsim_gpib_output(void);

#ifdef __cplusplus
}
#endif
