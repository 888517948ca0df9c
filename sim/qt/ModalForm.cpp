// ModalForm.cpp - building and wiring of the small modal dialogs.
#include "ModalForm.h"

#include <QPushButton>

namespace qtwin {

Qt::WindowFlags DialogWindowFlags() {
  return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
         Qt::WindowCloseButtonHint;
}

ModalForm::ModalForm(const layout::Dialog &layout, QWidget *parent)
    : QDialog(parent, DialogWindowFlags()) {
  form_.Build(*this, layout);
  for (int id : {IDOK, IDCANCEL}) {
    // A layout may lack either button: As then gives null and nothing is connected. done closes
    // the dialog with the button's id as its result, bypassing accept and reject.
    if (auto *button = form_.As<QPushButton>(id))
      connect(button, &QPushButton::clicked, this, [this, id] { done(id); });
  }
}

}  // namespace qtwin
