// CVovororuLogSelectDlg.h - the "Select Log Events" dialog's logic: sixteen check boxes,
// each selecting one event of the log mask.
#pragma once

#include <cstdint>

class IPanelWidgets;

class CVovororuLogSelectDlg {
 public:
  struct Box {
    int id;   // check box id in dialog 129
    int bit;  // event bit of the log mask
  };
  static constexpr int BOX_COUNT = 16;
  // In the dialog's layout order.
  static const Box BOXES[BOX_COUNT];

  // The mask: set by the caller before running, read after OK.
  uint32_t mask = 0;

  // Opening: each box ticked exactly when its event bit is set in the mask.
  void OnInitDialog();
  // OK: the mask becomes the bits of the ticked boxes (bits 0 and 1 have no box and end
  // up clear).
  void OnOK();
  // Cancel: the mask stays as it was.
  void OnCancel() {}

  // Check state of a box by id; the binding mirrors its check boxes through these.
  void SetCheck(int id, bool checked);
  bool GetCheck(int id) const;

  // Runs the dialog modally on the widgets: opening, the user's choice, then OK or Cancel.
  // Returns the dialog's result (1 OK, 2 Cancel).
  int DoModal(IPanelWidgets &widgets);

 private:
  bool checked_[BOX_COUNT] = {};
};
