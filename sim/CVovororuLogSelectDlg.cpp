// CVovororuLogSelectDlg.cpp - the log selection boxes and their event bits.
#include "CVovororuLogSelectDlg.h"

#include "IPanelWidgets.h"
#include "PanelLayout.h"

// Converts the log mask to tick states and back, using this table to pair each control id with its
// event bit. DoModal loads the ticks, lets the widgets run the dialog, and rebuilds the mask only
// on IDOK.
const CVovororuLogSelectDlg::Box CVovororuLogSelectDlg::BOXES[BOX_COUNT] = {
    {1000, 2}, {1015, 15}, {1020, 4},  {1018, 5},  {1022, 6},  {1024, 7},  {1064, 3},  {1065, 8},
    {1066, 9}, {1067, 12}, {1068, 13}, {1069, 14}, {1070, 10}, {1071, 11}, {1072, 17}, {1073, 16},
};

void CVovororuLogSelectDlg::OnInitDialog() {
  for (int i = 0; i < BOX_COUNT; ++i) checked_[i] = ((mask >> BOXES[i].bit) & 1u) != 0;
}

void CVovororuLogSelectDlg::OnOK() {
  // Built from zero, so boxes 1000 and 1064 alone give 0x4 | 0x8 = 0xC.
  uint32_t m = 0;
  for (int i = 0; i < BOX_COUNT; ++i)
    if (checked_[i]) m |= 1u << BOXES[i].bit;
  mask = m;
}

void CVovororuLogSelectDlg::SetCheck(int id, bool checked) {
  for (int i = 0; i < BOX_COUNT; ++i)
    if (BOXES[i].id == id) checked_[i] = checked;
}

bool CVovororuLogSelectDlg::GetCheck(int id) const {
  for (int i = 0; i < BOX_COUNT; ++i)
    if (BOXES[i].id == id) return checked_[i];
  // An unknown id reads as unticked.
  return false;
}

int CVovororuLogSelectDlg::DoModal(IPanelWidgets &widgets) {
  // Reloading from the mask discards ticks left by a cancelled run.
  OnInitDialog();
  const int result = widgets.RunLogSelectDialog(*this);
  if (result == IDOK)
    OnOK();
  else
    OnCancel();
  return result;
}
