// ui_device.cpp - the front-panel driver of the user-interface tests.
#include "ui_device.h"

#include <sstream>

#include "data/data.h"
#include "runtime/fw_types.h"

namespace uie2e {

// Drives the device from its front panel and reads the results back. ConfigWith builds the
// configuration text given to the constructor, Boot comes before the first key, and GoToItem is a
// series of Key calls. Pic passes up to four characters through the face decoder, so tests can
// compare labels with the text read off the display.
std::string Pic(const std::string &label) {
  uint8_t digits[4] = {};
  for (int i = 0; i < 4 && i < static_cast<int>(label.size()); ++i)
    digits[i] = face::SegmentsOf(label[i]);
  return face::TextOf(digits);
}

std::string ConfigWith(std::initializer_list<std::pair<int, uint16_t>> params) {
  uint8_t image[256];
  for (int i = 0; i < 256; ++i) image[i] = 0xFF;
  auto put = [&image](int index, uint16_t value) {
    image[2 * index] = static_cast<uint8_t>(value & 0xFF);
    image[2 * index + 1] = static_cast<uint8_t>(value >> 8);
  };
  // Defaults go in first so that the given values overwrite them. Each takes two bytes, so an
  // index must stay below 128.
  for (int i = 0; i < PARAM_COUNT; ++i) put(i, ParamTable[i].def);
  for (const auto &[index, value] : params) put(index, value);
  std::ostringstream out;
  out << "[UserData]\nSpeed=1\n[EEProm]\n";
  for (int i = 0; i < 256; ++i) out << "Addr" << i << "=" << int(image[i]) << "\n";
  return out.str();
}

UiDevice::UiDevice(const std::string &config) : FwHarness(config) { recordPorts = true; }

void UiDevice::Boot() { PowerOn(3300); }

void UiDevice::Key(int key) {
  Press(key, 100);
  Advance(60);
}

void UiDevice::GoToItem(uint16_t id) {
  const std::string digits = std::to_string(id);
  Key(KEY_ENTER);
  // The first digit counts from 1, later ones from 0: 213 is Enter, Down, Enter, Down, Enter,
  // three Downs.
  for (int i = 0; i < digits[0] - '1'; ++i) Key(KEY_DOWN);
  for (size_t level = 1; level < digits.size(); ++level) {
    Key(KEY_ENTER);
    for (int i = 0; i < digits[level] - '0'; ++i) Key(KEY_DOWN);
  }
}

std::vector<int> UiDevice::Beeps() const {
  std::vector<int> beeps;
  int64_t first = -1, last = -1;
  for (const fwtest::PortEvent &e : ports) {
    if (e.port != 0 || (e.mask & 0x20) == 0) continue;
    // Events in the same or the next tick extend a beep: ticks 10, 11, 12 and 20 give lengths 3
    // and 1.
    if (first >= 0 && e.ms > last + 1) {
      beeps.push_back(static_cast<int>(last - first + 1));
      first = -1;
    }
    if (first < 0) first = e.ms;
    last = e.ms;
  }
  if (first >= 0) beeps.push_back(static_cast<int>(last - first + 1));
  return beeps;
}

}  // namespace uie2e
