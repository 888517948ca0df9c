// The panel's decoding of the display port: digits, lamp pictures, the heater and fan
// states and the lamp log events, and the painting of the display.
#include <gtest/gtest.h>

#include "DeviceFace.h"
#include "PanelLayout.h"
#include "fwcore.h"
#include "panel_fixture.h"

namespace {

using simtest::PanelTest;
using simtest::RecordingSurface;

// Port 2's select pins latch port 1's byte into a digit or a lamp group.
TEST_F(PanelTest, RaisedSelectPinLatchesPortOneIntoTheDigit) {
  MakePanel();
  fwcore_SetPortByte(1, 0x7B, 0);
  CBFSimDlg::OnIoPort(Ctx(), 2, 0x00, 0x10);  // pin cleared
  EXPECT_EQ(panel->Display().Digit(0), 0);
  CBFSimDlg::OnIoPort(Ctx(), 2, 0x10, 0x10);
  EXPECT_EQ(panel->Display().Digit(0), 0x7B);
  fwcore_SetPortByte(1, 0x60, 0);
  CBFSimDlg::OnIoPort(Ctx(), 1, 0x60, 0xFF);  // the data port itself
  CBFSimDlg::OnIoPort(Ctx(), 0, 0xFF, 0xFF);  // another port
  CBFSimDlg::OnIoPort(Ctx(), 2, 0x10, 0x01);  // bit 4 not written
  CBFSimDlg::OnIoPort(0, 2, 0x10, 0x10);      // no panel
  EXPECT_EQ(panel->Display().Digit(0), 0x7B);
  CBFSimDlg::OnIoPort(Ctx(), 2, 0x80, 0x80);
  EXPECT_EQ(panel->Display().Digit(3), 0x60);
  EXPECT_EQ(face::TextOf(panel->Display().Digits()), "0  1");
}

TEST_F(PanelTest, ByteWriteWithSeveralSelectsFeedsEveryDigitAndBothGroups) {
  MakePanel();
  Click(IDOK);
  widgets.picture.clear();
  fwcore_SetPortByte(1, 0x05, 0);
  CBFSimDlg::OnIoPort(Ctx(), 2, 0xF9, 0xFF);
  for (int d = 0; d < 4; ++d) EXPECT_EQ(panel->Display().Digit(d), 0x05);
  EXPECT_EQ(panel->GroupALatch(), 0x05);
  EXPECT_EQ(panel->GroupBLatch(), 0x05);
  EXPECT_EQ(widgets.picture[IDC_LAMP_NIGHT], PIC_GREEN);
  EXPECT_EQ(widgets.picture[IDC_LAMP_DAY], PIC_GREEN);
  EXPECT_EQ(widgets.picture[IDC_LAMP_MORNING], PIC_OFF);
  EXPECT_EQ(widgets.picture.size(), 16u);
}

TEST_F(PanelTest, GroupAByteSetsLampsHeaterAndFanAndOffersSixLampEvents) {
  MakePanel();
  Click(IDOK);
  widgets.picture.clear();
  fwcore_SetPortByte(1, 0x05, 0);
  CBFSimDlg::OnIoPort(Ctx(), 2, 0x08, 0x08);
  struct Lamp {
    int id, pic;
  };
  for (const Lamp &l : {Lamp{IDC_LAMP_LIGHT, PIC_YELLOW}, Lamp{IDC_LAMP_USER, PIC_OFF},
                        Lamp{IDC_LAMP_HEATER, PIC_YELLOW}, Lamp{IDC_LAMP_FAN, PIC_OFF},
                        Lamp{IDC_LAMP_FILTER, PIC_OFF}, Lamp{IDC_LAMP_AIR, PIC_OFF},
                        Lamp{IDC_LAMP_SENS1, PIC_OFF}, Lamp{IDC_LAMP_SENS2, PIC_OFF}}) {
    SCOPED_TRACE(l.id);
    EXPECT_EQ(widgets.picture[l.id], l.pic);
  }
  EXPECT_EQ(panel->HeaterLamp(), 1);
  EXPECT_EQ(panel->FanLamp(), 0);
  // Of the six offers, those equal to the log's last values (0) are dropped.
  auto names = [&] {
    std::vector<std::string> got;
    for (const auto &l : Log()) got.push_back(l.name + " " + l.column1);
    return got;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"LogON 1", "Light 1", "Heater 1"}));

  // The same byte again changes nothing.
  const size_t calls = widgets.calls.size();
  CBFSimDlg::OnIoPort(Ctx(), 2, 0x08, 0x08);
  EXPECT_EQ(widgets.calls.size(), calls);
  EXPECT_EQ(Log().size(), 3u);

  // Sensor lamps light red; the channel lamps that changed are logged.
  fwcore_SetPortByte(1, 0xC2, 0);
  CBFSimDlg::OnIoPort(Ctx(), 2, 0x08, 0x08);
  EXPECT_EQ(widgets.picture[IDC_LAMP_SENS1], PIC_RED);
  EXPECT_EQ(widgets.picture[IDC_LAMP_SENS2], PIC_RED);
  EXPECT_EQ(panel->HeaterLamp(), 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"LogON 1", "Light 1", "Heater 1", "Light 0",
                                               "User 1", "Heater 0"}));
}

TEST_F(PanelTest, BlinkingHeaterLampTogglesTheHeaterStateAtEveryPhase) {
  MakePanel();
  Click(IDOK);
  for (int phase = 0; phase < 4; ++phase) {
    const uint8_t b = (phase % 2 == 0) ? 0x04 : 0x00;
    fwcore_SetPortByte(1, b, 0);
    CBFSimDlg::OnIoPort(Ctx(), 2, 0x08, 0x08);
    EXPECT_EQ(panel->HeaterLamp(), b ? 1 : 0);
    EXPECT_EQ(widgets.picture[IDC_LAMP_HEATER], b ? PIC_YELLOW : PIC_OFF);
  }
  EXPECT_EQ(LogOf("Heater").size(), 4u);
}

TEST_F(PanelTest, GroupBLightsItsLampsWithoutLogEvents) {
  MakePanel();
  Click(IDOK);
  fwcore_SetPortByte(1, 0xF0, 0);
  CBFSimDlg::OnIoPort(Ctx(), 2, 0x01, 0x01);
  struct Lamp {
    int id, pic;
  };
  for (const Lamp &l : {Lamp{IDC_LAMP_NIGHT, PIC_OFF}, Lamp{IDC_LAMP_MORNING, PIC_OFF},
                        Lamp{IDC_LAMP_DAY, PIC_OFF}, Lamp{IDC_LAMP_EVENING, PIC_OFF},
                        Lamp{IDC_LAMP_PAUSE, PIC_YELLOW}, Lamp{IDC_LAMP_STOP, PIC_RED},
                        Lamp{IDC_LAMP_ALARM, PIC_RED}, Lamp{IDC_LAMP_SERVICE, PIC_BLUE}}) {
    SCOPED_TRACE(l.id);
    EXPECT_EQ(widgets.picture[l.id], l.pic);
  }
  EXPECT_EQ(Log().size(), 1u);
}

// The latches return to 0 at every power on, so a first byte of 0 repaints nothing and
// the first byte that differs repaints the whole group.
TEST_F(PanelTest, LampsKeepTheirPicturesUntilTheGroupChangesAfterPowerOn) {
  MakePanel();
  Click(IDOK);
  fwcore_SetPortByte(1, 0x3F, 0);
  CBFSimDlg::OnIoPort(Ctx(), 2, 0x08, 0x08);
  EXPECT_EQ(panel->HeaterLamp(), 1);
  Click(IDOK);  // off: everything stays as shown, but Auto Temp takes the heater as off
  EXPECT_EQ(widgets.picture[IDC_LAMP_LIGHT], PIC_YELLOW);
  EXPECT_EQ(widgets.picture[IDC_LAMP_HEATER], PIC_YELLOW);
  EXPECT_EQ(panel->HeaterLamp(), 0);
  Click(IDOK);
  EXPECT_EQ(panel->GroupALatch(), 0);
  widgets.picture.clear();
  fwcore_SetPortByte(1, 0x00, 0);
  CBFSimDlg::OnIoPort(Ctx(), 2, 0x08, 0x08);
  EXPECT_TRUE(widgets.picture.empty());
  fwcore_SetPortByte(1, 0x01, 0);
  CBFSimDlg::OnIoPort(Ctx(), 2, 0x08, 0x08);
  EXPECT_EQ(widgets.picture.size(), 8u);
}

TEST_F(PanelTest, PaintDrawsTheFourDigitsAtTheDisplaysPlace) {
  MakePanel();
  fwcore_SetPortByte(1, 0xFF, 0);
  CBFSimDlg::OnIoPort(Ctx(), 2, 0x20, 0x20);
  RecordingSurface s;
  panel->OnPaint(s);
  ASSERT_EQ(s.strokes.size(), 32u);
  EXPECT_EQ(s.strokes[8].x0, widgets.placeholder.left + 8 + 36 + 6);  // digit 1, segment a
  EXPECT_EQ(s.strokes[8].pen.colour, Rgb(0, 128, 0));
  EXPECT_EQ(s.strokes[0].pen.colour, Rgb(208, 208, 208));
}

}  // namespace
