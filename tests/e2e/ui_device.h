// ui_device.h - the device driven through its front panel for the user-interface tests:
// keys through analog channel 0, the display read back from the port writes, the beeps
// measured on the beeper pin, all in virtual time.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "fw_harness.h"

namespace uie2e {

// The picture a label leaves on the display, as the display decoder reads it back.
std::string Pic(const std::string &label);

// A configuration file whose EEPROM holds every parameter at its default except those
// given as (index, value).
std::string ConfigWith(std::initializer_list<std::pair<int, uint16_t>> params = {});

class UiDevice : public fwtest::FwHarness {
 public:
  explicit UiDevice(const std::string &config = ConfigWith());

  // Power on and run through the start-up animation to the main loop.
  void Boot();
  // One press the way a finger does it: 100 ms down, then 60 ms up (long enough to count
  // as released, too short for a repeat).
  void Key(int key);
  // From the status screen into the menu and down the path of the item's digits.
  void GoToItem(uint16_t id);
  // The lit picture over 700 ms, which sees through blinking.
  std::string Lit() { return LitText(700); }
  // Lengths in ticks of the beeps heard since the last ClearRecords().
  std::vector<int> Beeps() const;
};

}  // namespace uie2e
