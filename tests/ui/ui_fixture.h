// ui_fixture.h - the user interface on its own: parameters at their defaults, the
// screens driven pass by pass with chosen events, the display read from its buffer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "data/data.h"
#include "runtime/runtime.h"
#include "ui/ui.h"

namespace uitest {

// The picture a label leaves on the display, written the way the display decoder reads
// it back (shared pictures such as O/0 and S/5 come out as one character).
std::string Pic(const std::string &label);

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // One main-loop pass of the state machine with this event (0 = no key).
  void Step(int event = EVT_NONE);
  // Passes without a key.
  void Idle(int passes);
  // Makes a screen current from nothing, as power-up does.
  void Start(int screen);
  // The menu on item id, drawn, as if the user had walked there.
  void AtMenuItem(uint16_t id);

  std::string Text() const;  // the four digits as text, points ignored
  uint8_t Blink() const { return Display.blinkMask.load(); }
  uint16_t Dots() const { return Display.dots.load(); }
  uint16_t Beep() const { return Beeper.countdown.load(); }  // started in the last Step
  uint16_t Param(int index) const { return ParamMirror[index]; }
  void SetWater(TempTenths t);  // slot 0 is water with the default options
  void SetAir(TempTenths t);
};

}  // namespace uitest
