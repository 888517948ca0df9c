// fw_types.h - the small value types that every part of the firmware shares.
#pragma once

#include <cstdint>

// Temperature or temperature difference in tenths of a degree Celsius.
using TempTenths = int16_t;
// Time of day or duration: hours in the high byte, minutes in the low byte.
using PackedTime = uint16_t;
// Date: bits 12..15 year - 2010, bits 8..11 month, bits 0..7 day; 0 = no date.
using PackedDate = uint16_t;
// One bit per control channel, also the layout of indicator group A.
using ChannelSet = uint8_t;

// Key codes produced by the keypad.
enum KeyCode : uint8_t {
  KEY_NONE = 0,
  KEY_LIGHT = 1,
  KEY_USER = 2,
  KEY_HEATER = 3,
  KEY_FAN = 4,
  KEY_FILTER = 5,
  KEY_AIR = 6,
  KEY_ENTER = 7,
  KEY_UP = 8,
  KEY_DOWN = 9,
  KEY_RETURN = 10,
  KEY_STOP = 11,
  KEY_PAUSE = 12,
};
