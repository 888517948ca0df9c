// The log selection dialog: which box selects which event, OK and Cancel.
#include <gtest/gtest.h>

#include "CVovororuLogSelectDlg.h"
#include "recording_widgets.h"

namespace {

// Ties a check box to its event: the control id in the dialog and the event's bit in the log mask.
// The ids do not follow the bit order, so the pairs have to be listed.
struct BoxCase {
  const char *text;
  int id;
  int bit;
};
// The sixteen boxes of dialog 129 and the event each selects.
const BoxCase SELECT_BOXES[] = {
    {"Light", 1000, 2},     {"Moon", 1015, 15},       {"Fan", 1020, 4},       {"Heater", 1018, 5},
    {"Filter", 1022, 6},    {"Air", 1024, 7},         {"User", 1064, 3},      {"Sensor 1", 1065, 8},
    {"Sensor 2", 1066, 9},  {"Alarm", 1067, 12},      {"Service", 1068, 13},  {"State", 1069, 14},
    {"Air Temp", 1070, 10}, {"Water Temp", 1071, 11}, {"EE write", 1072, 17}, {"EE read", 1073, 16},
};

TEST(LogSelect, OpeningTicksExactlyTheBoxOfEachSetBit) {
  for (const BoxCase &c : SELECT_BOXES) {
    SCOPED_TRACE(c.text);
    CVovororuLogSelectDlg dlg;
    dlg.mask = 1u << c.bit;
    dlg.OnInitDialog();
    for (const BoxCase &other : SELECT_BOXES) EXPECT_EQ(dlg.GetCheck(other.id), other.id == c.id);
  }
}

// Bits 0 and 1 have no box, so a full mask 0x3FFFF comes back as 0x3FFFC. CBFHistory::SetMask adds
// those two again.
TEST(LogSelect, OkGivesTheTickedBitsWithoutLogOnAndLogOff) {
  CVovororuLogSelectDlg dlg;
  dlg.mask = 0x3FFFF;
  dlg.OnInitDialog();
  dlg.OnOK();
  EXPECT_EQ(dlg.mask, 0x3FFFCu);

  for (const BoxCase &c : SELECT_BOXES) {
    SCOPED_TRACE(c.text);
    // Filling the boxes from an empty mask clears the tick left by the previous pass; otherwise
    // the ticks would add up.
    dlg.mask = 0;
    dlg.OnInitDialog();
    dlg.SetCheck(c.id, true);
    dlg.OnOK();
    EXPECT_EQ(dlg.mask, 1u << c.bit);
  }
}

TEST(LogSelect, ModalRunAppliesTheUsersTicksOnlyOnOk) {
  simtest::RecordingWidgets w;
  CVovororuLogSelectDlg dlg;
  // The hook plays the user while DoModal runs; its return value is the button, 1 for OK and 2 for
  // Cancel.
  w.logDialog = [](CVovororuLogSelectDlg &d) {
    EXPECT_TRUE(d.GetCheck(1000));  // opened from the mask
    d.SetCheck(1000, false);
    d.SetCheck(1073, true);
    return 2;
  };
  dlg.mask = 0x7;
  EXPECT_EQ(dlg.DoModal(w), 2);
  EXPECT_EQ(dlg.mask, 0x7u);

  w.logDialog = [](CVovororuLogSelectDlg &d) {
    d.SetCheck(1000, false);
    d.SetCheck(1073, true);
    return 1;
  };
  // Cancel left the mask at 0x7, so this run again opens with Light ticked. OK rebuilds the mask
  // from the boxes, leaving bit 16 alone.
  EXPECT_EQ(dlg.DoModal(w), 1);
  EXPECT_EQ(dlg.mask, 1u << 16);
}

}  // namespace
