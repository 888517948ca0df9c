// CBFSimDlgEnvironment.cpp - the simulated aquarium around the device: key voltages, the
// temperature sliders and sensor boxes answering the firmware, and the Auto Temp model.
#include "CBFSimDlg.h"
#include "PanelLayout.h"
#include "fwcore.h"

namespace {

// Key voltages in centivolts on the keypad's 5.00 V divider, for key codes 1..12.
constexpr int KEY_CENTIVOLTS[13] = {0, 460, 420, 380, 340, 300, 265, 225, 190, 150, 115, 85, 40};

// Getter requests: sensor bus positions 0 and 1, the two digital sensor inputs.
constexpr uint16_t REQUEST_BUS0 = 0;
constexpr uint16_t REQUEST_BUS1 = 1;
constexpr uint16_t REQUEST_INPUTS = 10;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

int CBFSimDlg::KeyLevel(int key) {
  const int centivolts = (key >= 1 && key <= 12) ? KEY_CENTIVOLTS[key] : 0;
  return centivolts * 1023 / 500;
}

uint16_t CBFSimDlg::RawOfTenths(int tenths) {
  return static_cast<uint16_t>(static_cast<int>(tenths * 25.6));
}

uint16_t CBFSimDlg::TenthsOfRaw(uint16_t raw) {
  return static_cast<uint16_t>(static_cast<int>(raw / 25.6));
}

uint32_t CBFSimDlg::AnswerOf(uint16_t raw) {
  return raw | (static_cast<uint32_t>(TenthsOfRaw(raw)) << 16);
}

// Apart from the getter, so that the getter's usual answer (a repeat the log drops) needs
// no stack frame: the answers offered to the log, and returned.
int CBFSimDlg::OfferAnswer(int event, uint32_t answer) {
  history_.Write(event, static_cast<uint16_t>(answer >> 16), 0);
  return static_cast<uint16_t>(answer);
}

int CBFSimDlg::OfferInputs(int32_t s1, int32_t s2) {
  history_.Write(LOG_SENSOR1, static_cast<uint16_t>(s1), 0);
  history_.Write(LOG_SENSOR2, static_cast<uint16_t>(s2), 0);
  return (s1 != 0 ? 1 : 0) | (s2 != 0 ? 2 : 0);
}

// One click holds the key's voltage for 200 ms; a second click within that time
// replaces the voltage and restarts the release.
void CBFSimDlg::PressKey(int key) {
  PutKeyLevel(key);
  w_.StartTimer(TIMER_KEY, TIMER_KEY_PERIOD_MS);
  keyTimerRunning_ = true;
}

void CBFSimDlg::PutKeyLevel(int key) {
  fwcore_SetADCValue(0, keyLevelForTests != nullptr ? keyLevelForTests(key) : KeyLevel(key));
}

void CBFSimDlg::TouchKey(int key) {
  if (key == 0)
    fwcore_SetADCValue(0, 0);
  else
    PutKeyLevel(key);
}

void CBFSimDlg::ReleaseKey() {
  fwcore_SetADCValue(0, 0);
  w_.StopTimer(TIMER_KEY);
  keyTimerRunning_ = false;
}

// A key held with the mouse stays on the input as a finger stays on the device's key, so
// Up and Down repeat as the keypad makes them; a short press still lasts a click's 200 ms.
bool CBFSimDlg::OnKeyDown(int id) {
  const int key = KeyOfButton(id);
  if (key == 0) return false;
  PressKey(key);
  heldKey_ = key;
  keyMinimumPassed_ = false;
  if (actions_ != nullptr) actions_->KeyDown(id);
  return true;
}

bool CBFSimDlg::OnKeyUp(int id) {
  const int key = KeyOfButton(id);
  if (key == 0) return false;
  if (key != heldKey_) return true;
  heldKey_ = 0;
  // Before 200 ms have passed timer 2 lets go; after, or with the timer stopped by a power
  // off, the key is let go now.
  if (keyMinimumPassed_ || !keyTimerRunning_) ReleaseKey();
  if (actions_ != nullptr) actions_->KeyUp(id);
  return true;
}

void CBFSimDlg::OnHScroll(int id) {
  if (id == IDC_AQUA_TEMP)
    waterAnswer_.store(AnswerOf(RawOfTenths(w_.GetTrackbarPos(IDC_AQUA_TEMP))),
                       std::memory_order_relaxed);
  else if (id == IDC_AIR_TEMP)
    airAnswer_.store(AnswerOf(RawOfTenths(w_.GetTrackbarPos(IDC_AIR_TEMP))),
                     std::memory_order_relaxed);
  if (actions_ != nullptr && (id == IDC_AQUA_TEMP || id == IDC_AIR_TEMP)) actions_->Scrolled(id);
}

int CBFSimDlg::OnGetter(intptr_t ctx, int request, int /*argument*/) {
  if (ctx == 0) return 0;
  return reinterpret_cast<CBFSimDlg *>(ctx)->Getter(static_cast<uint16_t>(request));
}

// The factory settings teach bus position 1 to the slot the firmware reads as water, so
// position 1 answers the water slider and position 0 the air slider: the heater then
// warms the water it measures.
int CBFSimDlg::Getter(uint16_t request) {
  switch (request) {
    case REQUEST_BUS1: {
      const uint32_t answer = waterAnswer_.load(std::memory_order_relaxed);
      if (!history_.Repeats(LOG_AQUA_T, static_cast<uint16_t>(answer >> 16), 0))
        return OfferAnswer(LOG_AQUA_T, answer);
      return static_cast<uint16_t>(answer);
    }
    case REQUEST_BUS0: {
      const uint32_t answer = airAnswer_.load(std::memory_order_relaxed);
      if (!history_.Repeats(LOG_AIR_T, static_cast<uint16_t>(answer >> 16), 0))
        return OfferAnswer(LOG_AIR_T, answer);
      return static_cast<uint16_t>(answer);
    }
    case REQUEST_INPUTS: {
      passes_.fetch_add(1, std::memory_order_relaxed);
      const int32_t s1 = sensor1_.load(std::memory_order_relaxed);
      const int32_t s2 = sensor2_.load(std::memory_order_relaxed);
      if (!history_.Repeats(LOG_SENSOR1, static_cast<uint16_t>(s1), 0) ||
          !history_.Repeats(LOG_SENSOR2, static_cast<uint16_t>(s2), 0))
        return OfferInputs(s1, s2);
      return (s1 != 0 ? 1 : 0) | (s2 != 0 ? 2 : 0);
    }
    default: return 0;
  }
}

// Once per simulated minute the water moves a tenth of a degree: towards the air while
// the heater is dark, up to 10.1 degrees above the air while only the heater is lit;
// with the fan lit every eleventh step of the fan rows goes down.
void CBFSimDlg::AutoTempStep() {
  ++stepCounter_;
  if (stepCounter_ >= AUTO_TEMP_STEPS) stepCounter_ = 0;
  if (autoTemp_ == 0) return;

  const int a = w_.GetTrackbarPos(IDC_AIR_TEMP);
  int w = w_.GetTrackbarPos(IDC_AQUA_TEMP);
  const int fanStep = stepCounter_ == 0 ? -1 : +1;
  int change = 0;
  if (heaterLamp_ && fanLamp_)
    change = (w <= a + 80) ? +1 : fanStep;
  else if (heaterLamp_)
    change = (w <= a + 100) ? +1 : 0;
  else if (a < w)
    change = -1;
  else if (fanLamp_)
    change = (a <= w + 20) ? fanStep : +1;
  else
    change = +1;  // a >= w here

  if (change != 0) {
    w += change;
    w_.SetTrackbarPos(IDC_AQUA_TEMP, Clamp(w, TEMP_MIN, TEMP_MAX));
  }
  waterAnswer_.store(AnswerOf(RawOfTenths(w_.GetTrackbarPos(IDC_AQUA_TEMP))),
                     std::memory_order_relaxed);
}
