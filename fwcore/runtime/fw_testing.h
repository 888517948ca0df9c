// fw_testing.h - the firmware's reset hooks for the project's own tests: each returns one
// part of the firmware to its load-time state. Not exported; the shipped code never calls
// any of these (fwtest_ResetAll of host/testing.h calls all four).
#pragma once

// Each part of the firmware back to its load-time state: the runtime (tick, display,
// keypad, beeper), the data (parameter mirror, sensor bus, clock), the control record with
// its output slots, and the user interface.
void fw_RuntimeResetForTest();
void fw_DataResetForTest();
void fw_ControlResetForTest();
void fw_UiResetForTest();
