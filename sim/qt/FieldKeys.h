// FieldKeys.h - Enter and Escape in the panel's text fields (the date and time pickers,
// the Speed box). On the panel Enter is the power button and Escape is "Close"; while
// the user is editing a field they belong to the field: Enter confirms what was typed,
// Escape puts back what the field held before. A field not being edited passes both on.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QDateTimeEdit;
class QLineEdit;

namespace qtwin {

// What the guard tells its owner: text the field refused (a date outside the picker's
// range), "" once the field holds acceptable text again.
using RefusalHandler = std::function<void(const QString &refusedText)>;

// Guards a picker. Edited means its text differs from what it showed when it got the
// focus or was last confirmed or put back; text it cannot take when it is confirmed
// (Enter) or left is reported to `refused` before the picker puts its value back.
void GuardFieldKeys(QDateTimeEdit *picker, RefusalHandler refused);
// Guards a text field whose value `commit` takes (Enter, or leaving the field).
void GuardFieldKeys(QLineEdit *field, std::function<void()> commit);

// Whether `field` (a guarded picker or text field) is being edited now.
bool FieldBeingEdited(const QObject *field);

}  // namespace qtwin
