// eeprom_image.cpp - EEPROM images and configuration texts for tests.
#include "eeprom_image.h"

#include <sstream>

#include "data/data.h"

namespace fwtest {

// Lays 16-bit parameters into a 256-byte image, low byte first, and prints that image as
// configuration text. FactoryImage puts the defaults over erased bytes and then the changes, so a
// later change to the same index wins. PutParam and ImageParam share the layout and need an index
// of 0 to 127, as nothing checks it.
EeImage FactoryImage(const ParamChanges &changes) {
  EeImage image;
  image.fill(0xFF);
  for (int i = 0; i < PARAM_COUNT; ++i) PutParam(image, i, ParamTable[i].def);
  for (const auto &[index, value] : changes) PutParam(image, index, value);
  return image;
}

void PutParam(EeImage &image, int index, uint16_t value) {
  const size_t low = 2 * static_cast<size_t>(index);
  // For example 258 at index 3 puts 2 in byte 6 and 1 in byte 7.
  image[low] = static_cast<uint8_t>(value & 0xFF);
  image[low + 1] = static_cast<uint8_t>(value >> 8);
}

uint16_t ImageParam(const EeImage &image, int index) {
  const size_t low = 2 * static_cast<size_t>(index);
  return static_cast<uint16_t>(image[low] | image[low + 1] << 8);
}

std::string EeSection(const EeImage &image) {
  std::ostringstream out;
  out << "[EEProm]\n";
  // The int cast makes the stream print a number instead of a character.
  for (size_t i = 0; i < image.size(); ++i) out << "Addr" << i << "=" << int{image[i]} << "\n";
  return out.str();
}

std::string ConfigText(const EeImage &image, const std::string &before) {
  return before + EeSection(image);
}

}  // namespace fwtest
