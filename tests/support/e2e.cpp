// e2e.cpp - helpers of the end-to-end tests.
#include "e2e.h"

#include "data/data.h"
#include "runtime/fw_types.h"
#include "time_split.h"
#include "ui/ui.h"

namespace e2e {

// Builds configuration texts and drives the firmware harness for end-to-end tests. A configuration
// starts as the factory image, takes the caller's changes and is turned into text. The harness is
// then advanced in milliseconds while it records events, and the helpers read those records back
// as event values or beep lengths, or sample the lamps as they go.
std::string FactoryConfig(const ParamChanges &changes) {
  return fwtest::ConfigText(fwtest::FactoryImage(changes));
}

std::string QuietConfig(const ParamChanges &changes) {
  fwtest::EeImage image = fwtest::FactoryImage();
  // In the packed date form 0xFC1F is 31 December 2025: year 15 after 2010, month 12, day 31.
  for (const int date : {EE_ID_FAN_DATE, EE_ID_AIR_DATE, EE_ID_USER_DATE})
    fwtest::PutParam(image, date, 0xFC1F);
  fwtest::PutParam(image, EE_ID_OPTIONS,
                   static_cast<uint16_t>(fwtest::ImageParam(image, EE_ID_OPTIONS) | 1));
  // The changes go in last so that a test can override the dates and the option bit set above.
  for (const auto &[index, value] : changes) fwtest::PutParam(image, index, value);
  return fwtest::ConfigText(image);
}

int LastInform(const fwtest::FwHarness &h, int code) {
  for (auto e = h.informs.rbegin(); e != h.informs.rend(); ++e) {
    if (e->code == code) return e->value;
  }
  return -1;
}

int CountInform(const fwtest::FwHarness &h, int code, int value) {
  int n = 0;
  for (const auto &e : h.informs) {
    if (e.code == code && e.value == value) ++n;
  }
  return n;
}

int CountCode(const fwtest::FwHarness &h, int code) {
  int n = 0;
  for (const auto &e : h.informs) n += e.code == code ? 1 : 0;
  return n;
}

bool PowerOnToAuto(fwtest::FwHarness &h) {
  h.PowerOn(3000);
  return h.AdvanceUntil([&] { return LastInform(h, 0) == 1; }, 10000, 10);
}

double LampTrace::Lit(const std::string &name) const {
  const int i = face::LampIndex(name);
  return samples == 0 || i < 0 ? 0.0 : static_cast<double>(lit[i]) / samples;
}

// The time is covered in whole steps of 5 ms, so 12 ms takes 3 samples over 15 ms.
LampTrace Watch(fwtest::FwHarness &h, int64_t ms) {
  LampTrace t;
  for (int64_t done = 0; done < ms; done += 5) {
    h.Advance(5);
    for (int i = 0; i < 16; ++i) t.lit[i] += h.face.Lamp(i) ? 1 : 0;
    ++t.samples;
  }
  return t;
}

void Device::SetClock(int64_t t, int speed) {
  if (speed > 1 && h.Now() % 1000 != 0) h.Advance(1000 - h.Now() % 1000);
  speed_ = speed;
  fwtest::RtcInit(t, speed);
}

void Device::RunTo(int64_t t) {
  while (fwcore_GetRtcTime() < t) {
    // With 10 s to go at speed 4 this is 2500 ms. A speed above 1000 times the seconds left gives
    // 0, and the next line then steps to the following whole second so that the loop keeps moving.
    int64_t ms = (t - fwcore_GetRtcTime()) * 1000 / speed_;
    if (ms <= 0) ms = 1000 - h.Now() % 1000;
    h.Advance(ms);
  }
}

std::string Pic(const std::string &label) {
  uint8_t digits[4] = {};
  for (size_t i = 0; i < 4 && i < label.size(); ++i) digits[i] = face::SegmentsOf(label[i]);
  return face::TextOf(digits);
}

std::string UiConfig(const ParamChanges &changes) {
  return fwtest::ConfigText(fwtest::FactoryImage(changes), "[UserData]\nSpeed=1\n");
}

UiDevice::UiDevice(const std::string &config) : FwHarness(config) { recordPorts = true; }

void UiDevice::Boot() { PowerOn(3300); }

void UiDevice::Key(int key) {
  Press(key, 100);
  Advance(60);
}

// The first digit counts from 1 and the later ones from 0: item 213 is Enter, Down once, Enter,
// Down once, Enter, Down three times. The walk needs a screen where Enter opens the menu, with
// each level starting at its first entry.
void UiDevice::GoToItem(uint16_t id) {
  const std::string digits = std::to_string(id);
  Key(KEY_ENTER);
  for (int i = 0; i < digits[0] - '1'; ++i) Key(KEY_DOWN);
  for (size_t level = 1; level < digits.size(); ++level) {
    Key(KEY_ENTER);
    for (int i = 0; i < digits[level] - '0'; ++i) Key(KEY_DOWN);
  }
}

// Joins port 0 events with mask bit 0x20 into one beep while they are at most 1 ms apart. Both
// ends count, so events at 10, 11, 12 and 20 ms give lengths 3 and 1.
std::vector<int> UiDevice::Beeps() const {
  std::vector<int> beeps;
  int64_t first = -1;
  int64_t last = -1;
  for (const fwtest::PortEvent &e : ports) {
    if (e.port != 0 || (e.mask & 0x20) == 0) continue;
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

bool KnownScreen(int screen) {
  switch (screen) {
    case SCR_NONE:
    case SCR_STATUS:
    case SCR_MENU:
    case SCR_VALUE_EDITOR:
    case SCR_TIME_EDITOR:
    case SCR_DATE_EDITOR:
    case SCR_NOTICE: return true;
    default: return false;
  }
}

}  // namespace e2e
