// Placeholders for routines not written yet; each moves to its own file when built.
#include "data/data.h"

uint16_t ParamMirror[PARAM_COUNT];
TempBusState TempBus;
PackedDate ClockDate = 0;
PackedTime ClockTime = 0;
std::atomic<uint16_t> ClockReadCountdown{0};

uint16_t fw_ParamGet(uint8_t /*index*/) { return {}; }
bool fw_ParamCheck(uint8_t /*index*/, uint16_t /*value*/) { return {}; }
bool fw_ParamSet(uint8_t /*index*/, uint16_t /*value*/, uint16_t /*keep*/) { return {}; }
void fw_ParamStore(uint8_t /*index*/) {}
uint16_t fw_ParamFetch(uint8_t /*index*/) { return {}; }
bool fw_ParamLoadOne(uint8_t /*index*/) { return {}; }
void fw_ParamResetAll() {}
bool fw_ParamLoadAll() { return {}; }
void fw_TempBusInit() {}
void fw_TempBusStep() {}
void fw_TempBusDelayTick() {}
uint8_t fw_TempBusMatch() { return {}; }
void fw_TempConvert(uint16_t /*raw*/, uint8_t /*slot*/) {}
TempTenths fw_TempOfSlot(uint8_t /*slot*/) { return {}; }
int fw_SensorInputs() { return {}; }
void fw_RtcReadDate(uint8_t & /*day*/, uint8_t & /*month*/, uint8_t & /*year*/) {}
void fw_RtcReadTime(uint8_t & /*hour*/, uint8_t & /*minute*/, uint8_t & /*second*/) {}
void fw_RtcWriteDate(uint8_t /*day*/, uint8_t /*month*/, uint8_t /*year*/) {}
void fw_RtcWriteTime(uint8_t /*hour*/, uint8_t /*minute*/, uint8_t /*second*/) {}
bool fw_ClockInit() { return {}; }
void fw_ClockStep() {}
void fw_ClockSet(PackedDate /*date*/, PackedTime /*time*/, uint8_t /*seconds*/) {}
uint8_t fw_DaysInMonth(uint8_t /*month*/) { return {}; }
void fw_DateAddDays(PackedDate & /*date*/, uint16_t /*days*/) {}
void fw_DateAddDuration(PackedDate & /*date*/, PackedTime & /*time*/, uint16_t /*duration*/) {}
void fw_DateAddHours(PackedDate & /*date*/, PackedTime & /*time*/, uint16_t /*hours*/) {}
void fw_DataResetForTest() {}
