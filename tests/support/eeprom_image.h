// eeprom_image.h - EEPROM images for tests: the factory parameters, single parameters put
// in place, and the configuration file's text that carries an image.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fwtest {

using EeImage = std::array<uint8_t, 256>;
// (parameter index, value) pairs laid over an image.
using ParamChanges = std::vector<std::pair<int, uint16_t>>;

// Every parameter at its factory value (low byte at 2i, high byte at 2i + 1), the bytes
// behind the parameters erased (0xFF); then the given changes.
EeImage FactoryImage(const ParamChanges &changes = {});

void PutParam(EeImage &image, int index, uint16_t value);
uint16_t ImageParam(const EeImage &image, int index);

// The [EEProm] section of a configuration file holding the image, one AddrN line a byte.
std::string EeSection(const EeImage &image);

// A configuration file's text: `before` (for example a [UserData] section), then the image.
std::string ConfigText(const EeImage &image, const std::string &before = "");

}  // namespace fwtest
