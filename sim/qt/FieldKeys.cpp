// FieldKeys.cpp - the guard that watches a field's keys and focus.
#include "FieldKeys.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace qtwin {
namespace {

class FieldGuard : public QObject {
 public:
  FieldGuard(QDateTimeEdit *picker, RefusalHandler refused)
      : QObject(picker), picker_(picker), refused_(std::move(refused)) {
    setObjectName(QStringLiteral("fieldGuard"));
    picker->installEventFilter(this);
    if (auto *edit = picker->findChild<QLineEdit *>()) {
      edit_ = edit;
      edit->installEventFilter(this);
    }
    Baseline();
  }
  FieldGuard(QLineEdit *field, std::function<void()> commit)
      : QObject(field), field_(field), commit_(std::move(commit)) {
    setObjectName(QStringLiteral("fieldGuard"));
    field->installEventFilter(this);
    Baseline();
  }

  bool Edited() const { return Text() != baselineText_; }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    // A click into the picker's text selects the part under the pointer (day, month,
    // year, hour, minute), so that what is typed next replaces it.
    if (watched == edit_) {
      if (event->type() == QEvent::MouseButtonRelease && !edit_->hasSelectedText())
        QTimer::singleShot(0, picker_, [picker = picker_] {
          picker->setSelectedSection(picker->currentSection());
        });
      return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
      case QEvent::FocusIn: Baseline(); break;
      case QEvent::FocusOut:
        if (picker_ != nullptr && Edited() && !picker_->hasAcceptableInput() && refused_)
          refused_(picker_->text());
        if (field_ != nullptr && Edited() && commit_) commit_();
        break;
      case QEvent::ShortcutOverride:
      case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if ((!enter && key != Qt::Key_Escape) || !Edited()) break;
        // Taken here: neither the power button nor "Close" sees the key.
        event->accept();
        if (event->type() == QEvent::KeyPress) enter ? Confirm() : PutBack();
        return true;
      }
      default: break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QString Text() const { return picker_ != nullptr ? picker_->text() : field_->text(); }
  void Baseline() {
    baselineText_ = Text();
    if (picker_ != nullptr) baselineValue_ = picker_->dateTime();
  }
  void Confirm() {
    if (picker_ != nullptr) {
      if (!picker_->hasAcceptableInput()) {
        if (refused_) refused_(picker_->text());
        picker_->setDateTime(baselineValue_);
      } else {
        picker_->interpretText();
        if (refused_) refused_(QString());
      }
      picker_->selectAll();
    } else if (commit_) {
      commit_();
    }
    Baseline();
  }
  void PutBack() {
    if (picker_ != nullptr) {
      picker_->setDateTime(baselineValue_);
      if (refused_) refused_(QString());
    } else {
      field_->setText(baselineText_);
    }
    Baseline();
  }

  QDateTimeEdit *picker_ = nullptr;
  QLineEdit *edit_ = nullptr;  // the picker's text
  QLineEdit *field_ = nullptr;
  RefusalHandler refused_;
  std::function<void()> commit_;
  QString baselineText_;
  QDateTime baselineValue_;
};

}  // namespace

void GuardFieldKeys(QDateTimeEdit *picker, RefusalHandler refused) {
  new FieldGuard(picker, std::move(refused));
}

void GuardFieldKeys(QLineEdit *field, std::function<void()> commit) {
  new FieldGuard(field, std::move(commit));
}

bool FieldBeingEdited(const QObject *field) {
  for (const QObject *child : field->children())
    if (const auto *guard = dynamic_cast<const FieldGuard *>(child)) return guard->Edited();
  return false;
}

}  // namespace qtwin
