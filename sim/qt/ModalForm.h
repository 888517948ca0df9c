// ModalForm.h - a small modal dialog built from its layout (the about box, the log
// selection): "OK" ends it with 1, "Cancel", Escape and the close box with 2.
#pragma once

#include <QDialog>

#include "DialogForm.h"

namespace qtwin {

class ModalForm : public QDialog {
  Q_OBJECT

 public:
  ModalForm(const layout::Dialog &layout, QWidget *parent);
  const DialogForm &Form() const { return form_; }
  // Escape and the close box: the result of "Cancel".
  void reject() override { done(IDCANCEL); }

 private:
  DialogForm form_;
};

// Window flags of the program's dialogs: a caption bar with a system menu and a close
// box, no minimise or maximise box.
Qt::WindowFlags DialogWindowFlags();

}  // namespace qtwin
