// hal.h - the services of the simulated microcontroller that the firmware calls.
// The firmware reaches ports, analog converter, PWM, EEPROM, clock, sleep and host
// messages only through these; fwcore/host implements them.
#pragma once

#include <cstdint>

// Bit address of a port pin: 0x7C00 + port * 8 + bit, ports 0..2.
using PinAddress = uint16_t;

constexpr PinAddress PIN_BASE = 0x7C00;
constexpr PinAddress PIN_BEEPER = 0x7C05;

// Reset cause reported by the simulated controller.
constexpr uint8_t HAL_RESET_CAUSE = 12;

// ---- Lifecycle services ----
void hal_DelayMs(
    uint16_t ms);             // suspends the firmware for ms milliseconds (virtual in virtual time)
uint8_t hal_ExitRequested();  // stop request OR restart request
void hal_RequestReset();      // sets the restart request
uint8_t hal_ResetCause();     // always HAL_RESET_CAUSE

// ---- Ports, PWM, analog, host messages ----
void hal_WritePin(PinAddress pin, uint8_t level);  // notifying bit write
void hal_SetPin(PinAddress pin);
void hal_ClearPin(PinAddress pin);
void hal_WriteSegmentPort(uint8_t value);  // port 1, notifying
void hal_WriteSelectPort(uint8_t value);   // port 2, notifying
void hal_SetPwm0(uint16_t duty);
void hal_SetPwm1(uint16_t duty);
void hal_SelectAdcChannel(uint8_t channel);  // ignored when channel >= 19
int16_t hal_ReadAdc();                       // value of the selected channel
void hal_NotifyVref(uint8_t value);
void hal_Inform(uint16_t code, uint16_t value);
int hal_Get(uint16_t request, uint16_t argument);  // 0 without a getter

// ---- EEPROM ----
uint8_t hal_EeRead(uint16_t address);  // counted; 0 above 255
void hal_EeWrite(uint16_t address, uint8_t value);
void hal_SetEeName(int address, const char *name);

// ---- Real-time clock (local broken-down time of the simulated clock) ----
int hal_RtcScale();
uint8_t hal_RtcYear();  // years since 2000
uint8_t hal_RtcMonth();
uint8_t hal_RtcDay();
uint8_t hal_RtcHour();
uint8_t hal_RtcMinute();
uint8_t hal_RtcSecond();
void hal_RtcSetDate(uint8_t day, uint8_t month, uint8_t year);
void hal_RtcSetTime(uint8_t hour, uint8_t minute, uint8_t second);
