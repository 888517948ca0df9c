// testing.h - back door of the library for the project's own tests: returns the whole
// library to its load-time state and shortens time-outs. Not exported; the shipped
// code never calls any of these.
#pragma once

// Closes the library and returns every piece of host and firmware state (ports,
// EEPROM image, callbacks, clock, virtual time, the firmware's static variables) to the
// values it has when the library is loaded.
void fwtest_ResetAll();

// The time fwcore_Stop waits for the firmware thread before ending it forcibly.
// The shipped value is 15000 ms.
void fwtest_SetStopTimeoutMs(int ms);

// Real pauses of the firmware (hal_DelayMs outside virtual time) last 1/divisor of their
// length, at least a microsecond, so that a test can cycle the real firmware thread
// through its 3 s start-up many times. The shipped value is 1; values below 1 count as 1.
void fwtest_SetDelayDivisor(int divisor);

// Runs entry instead of fw_Main as the firmware's main program (null = fw_Main again),
// so that the host layer can be tested with a scripted main program.
void fwtest_SetMainProgram(int (*entry)());
