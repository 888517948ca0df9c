// EepromCopy.h - the device's EEPROM as it stands in the library's memory, written into a
// copy of the configuration file, so that a recording started while the device runs
// replays from the EEPROM the device had at that moment (the file holds it as last
// stopped).
#pragma once

#include <cstdint>
#include <string>

namespace play {

constexpr int EEPROM_BYTES = 256;

// The library's EEPROM image now. The firmware writes a parameter's two bytes one after the
// other on its own thread: the image is read again until two reads agree.
void ReadEepromImage(uint8_t (&image)[EEPROM_BYTES]);

// `config` (a configuration file's text, possibly empty) with its [EEProm] section replaced
// by `image`, in the library's own form (Addr0=.. to Addr255=..), at the end of the text;
// every other line stays as it was.
std::string WithEepromImage(const std::string &config, const uint8_t (&image)[EEPROM_BYTES]);

}  // namespace play
