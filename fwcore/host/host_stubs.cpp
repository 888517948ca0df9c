// Placeholders for services not written yet; each moves to its own file when built.
#include "host/hal.h"


void hal_DelayMs(uint16_t /*ms*/) {}
uint8_t hal_ExitRequested() { return {}; }
void hal_RequestReset() {}
uint8_t hal_ResetCause() { return {}; }
void hal_WritePin(PinAddress /*pin*/, uint8_t /*level*/) {}
void hal_SetPin(PinAddress /*pin*/) {}
void hal_ClearPin(PinAddress /*pin*/) {}
void hal_WriteSegmentPort(uint8_t /*value*/) {}
void hal_WriteSelectPort(uint8_t /*value*/) {}
void hal_SetPwm0(uint16_t /*duty*/) {}
void hal_SetPwm1(uint16_t /*duty*/) {}
void hal_SelectAdcChannel(uint8_t /*channel*/) {}
int16_t hal_ReadAdc() { return {}; }
void hal_NotifyVref(uint8_t /*value*/) {}
void hal_Inform(uint16_t /*code*/, uint16_t /*value*/) {}
int hal_Get(uint16_t /*request*/, uint16_t /*argument*/) { return {}; }
uint8_t hal_EeRead(uint16_t /*address*/) { return {}; }
void hal_EeWrite(uint16_t /*address*/, uint8_t /*value*/) {}
void hal_SetEeName(int /*address*/, const char * /*name*/) {}
int hal_RtcScale() { return {}; }
uint8_t hal_RtcYear() { return {}; }
uint8_t hal_RtcMonth() { return {}; }
uint8_t hal_RtcDay() { return {}; }
uint8_t hal_RtcHour() { return {}; }
uint8_t hal_RtcMinute() { return {}; }
uint8_t hal_RtcSecond() { return {}; }
void hal_RtcSetDate(uint8_t /*day*/, uint8_t /*month*/, uint8_t /*year*/) {}
void hal_RtcSetTime(uint8_t /*hour*/, uint8_t /*minute*/, uint8_t /*second*/) {}

#include "fwcore.h"
extern "C" {


int fwcore_Open(const char * /*path*/) { return {}; }
int fwcore_Init(int /*clear_io*/) { return {}; }
int fwcore_Start() { return {}; }
int fwcore_Stop() { return {}; }
void fwcore_Close() {}
void fwcore_ResetCPU() {}
void fwcore_Timer1_ISR() {}
void fwcore_Timer2_ISR() {}
void* fwcore_GetLCDBuffer() { return {}; }
unsigned char fwcore_GetPortByte(int /*port*/) { return {}; }
int fwcore_GetPortBit(int /*port*/, int /*bit*/) { return {}; }
void fwcore_SetPortByte(int /*port*/, int /*value*/, int /*notify*/) {}
void fwcore_SetPortBit(int /*port*/, int /*bit*/, int /*level*/, int /*notify*/) {}
void fwcore_SetADCValue(int /*channel*/, int /*value*/) {}
int16_t fwcore_GetADCValue(int /*channel*/) { return {}; }
uint16_t fwcore_GetPwmValue(int /*channel*/) { return {}; }
void fwcore_SetPwmDuty(int /*channel*/, int /*duty*/) {}
void fwcore_SetupIoPortNotify(IoPortCallback /*cb*/, intptr_t /*ctx*/) {}
void fwcore_SetupPwmNotify(PwmCallback /*cb*/, intptr_t /*ctx*/) {}
void fwcore_SetupInformerNotify(InformerCallback /*cb*/, intptr_t /*ctx*/) {}
void fwcore_SetupGetter(GetterCallback /*cb*/, intptr_t /*ctx*/) {}
void fwcore_SetupVrefNotify(VrefCallback /*cb*/, intptr_t /*ctx*/) {}
void fwcore_SetupEeReadNotify(EeAccessCallback /*cb*/, intptr_t /*ctx*/) {}
void fwcore_SetupEeWriteNotify(EeAccessCallback /*cb*/, intptr_t /*ctx*/) {}
const char* fwcore_GetEeName(int /*address*/) { return {}; }
int fwcore_GetEeReadCounter() { return {}; }
int fwcore_GetEeWriteCounter() { return {}; }
int fwcore_GetConfigInt(const char * /*key*/, int /*def*/) { return {}; }
int fwcore_SetConfigInt(const char * /*key*/, int /*value*/) { return {}; }
int64_t fwcore_GetConfigInt64(const char * /*key*/, uint32_t /*def_low*/, int32_t /*def_high*/) { return {}; }
int fwcore_SetConfigInt64(const char * /*key*/, uint32_t /*low*/, int32_t /*high*/) { return {}; }
int fwcore_GetEeByte(int /*address*/) { return {}; }
void fwcore_RtcInit(uint32_t /*base_low*/, int32_t /*base_high*/, int /*speed*/) {}
int64_t fwcore_GetRtcTime() { return {}; }
int fwcore_UseVirtualClock(uint32_t /*seconds_low*/, int32_t /*seconds_high*/) { return {}; }
int fwcore_RunVirtual(VirtualStepCallback /*step*/, intptr_t /*ctx*/) { return {}; }
}

#include "host/testing.h"
void fwtest_ResetAll() {}
void fwtest_SetStopTimeoutMs(int /*ms*/) {}
