// SeenWidgets.h - what the window shows, kept as the virtual panel host keeps it: the
// window passes the panel's widget calls on to it, each at the time of its clock, so
// that the scenario recorder and player judge the display and the lamps exactly as the
// runner judges them. In the player the steps' moves of controls (check boxes, sliders,
// the Speed control, the pickers) go on to the window as well.
#pragma once

#include <cstdint>
#include <functional>

#include "VirtualWidgets.h"

class CBFSimDlg;

namespace play {

// A recording's clock, in milliseconds: the device's own time while it runs, the ticks
// the panel fed it (between two bursts of ticks the wall clock, at most a burst's
// period), and the wall clock while it is off. A replay in virtual time feeds the
// firmware a tick per millisecond, so the steps a recording times by this clock fall at
// the same moments of the device's life even where a busy machine fed the window's
// device its ticks late. Never goes back.
class DeviceClock {
 public:
  DeviceClock(const CBFSimDlg &panel, std::function<int64_t()> wall);
  int64_t Now();

 private:
  const CBFSimDlg &panel_;
  std::function<int64_t()> wall_;
  int64_t anchor_ = 0, anchorWall_ = 0;  // the clock and the wall clock at the last burst
  uint64_t ticks_ = 0;                   // the ticks fed until then
  bool running_ = false;
  int64_t last_ = 0;
};

class SeenWidgets : public vhost::VirtualWidgets {
 public:
  // Milliseconds since the recording or the scenario began.
  std::function<int64_t()> clock;
  // The window whose controls the steps move; null while recording.
  IPanelWidgets *controls = nullptr;

  void SetText(int id, const char *text) override;
  void SetPicture(int id, int picture) override;
  void Enable(int id, bool enabled) override;
  void SetCheck(int id, bool checked) override;
  void SetTrackbarRange(int id, int min, int max) override;
  void SetTrackbarPos(int id, int pos) override;
  void SetUpDownRange(int id, int min, int max) override;
  void SetUpDownPos(int id, int pos) override;
  void SetDateTime(int id, const LocalDateTime &value) override;
  void RedrawDisplay() override;
  // The window's timers run the panel: here they are neither kept nor fired.
  void StartTimer(int, int) override {}
  void StopTimer(int) override {}

  // When the power button was last enabled after being disabled (the firmware has ended
  // after "Off"), and when the count of EEPROM writes last changed; -1 before either.
  int64_t PowerReadyAt() const { return powerReadyAt_; }
  int64_t EeWrittenAt() const { return eeWrittenAt_; }

 private:
  void Tick() {
    if (clock) SetNow(clock());
  }
  // A step's move passed on to the window, which passes it back: that echo stops here.
  template <typename Move>
  void Echo(Move move) {
    if (controls == nullptr || echo_) return;
    echo_ = true;
    move(*controls);
    echo_ = false;
  }
  bool echo_ = false;  // a move passed on to the window, which passes it back
  int64_t powerReadyAt_ = -1, eeWrittenAt_ = -1;
};

}  // namespace play
