// DialogForm.cpp - one widget per layout control, by kind.
#include "DialogForm.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSlider>
#include <QTimeEdit>
#include <algorithm>
#include <clocale>

#include "DialogUnits.h"
#include "QtPictures.h"
#include "UpDownControl.h"

namespace qtwin {
namespace {

using layout::Kind;

QLabel *MakeLabel(QWidget *parent, const char *text, Qt::Alignment horizontal) {
  auto *label = new QLabel(QString::fromUtf8(text), parent);
  label->setTextFormat(Qt::PlainText);
  // Static texts start at their rectangle's top, as on the device's framework.
  label->setAlignment(horizontal | Qt::AlignTop);
  return label;
}

// A check box that toggles on a click anywhere in its rectangle, as on the device's
// framework, not only on its box and text.
class DialogCheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

// Opens a date picker's calendar with its right edge under the picker's right edge.
class RightAlignedPopup : public QObject {
 public:
  RightAlignedPopup(QDateEdit *edit, QWidget *popup) : QObject(edit), edit_(edit) {
    popup->installEventFilter(this);
  }
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Show) {
      auto *popup = static_cast<QWidget *>(watched);
      QPoint at = edit_->mapToGlobal(QPoint(edit_->width() - popup->width(), edit_->height()));
      if (const QScreen *screen = edit_->screen()) {
        const QRect area = screen->availableGeometry();
        at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - popup->width())));
        if (at.y() + popup->height() > area.bottom() + 1)
          at.setY(edit_->mapToGlobal(QPoint(0, 0)).y() - popup->height());
      }
      popup->move(at);
    }
    return false;
  }

 private:
  QDateEdit *edit_;
};

}  // namespace

QLocale ProcessLocale() {
  const char *name = std::setlocale(LC_TIME, nullptr);
  QString n = QString::fromLatin1(name != nullptr ? name : "C");
  n = n.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
  if (n.isEmpty() || n == QLatin1String("C") || n == QLatin1String("POSIX")) return QLocale::c();
  return QLocale(n);
}

QString ShortDateFormat(const QLocale &locale) {
  // Without a national locale the short date is written as the panel's clock text is;
  // the C locale's "1 Feb 2013" does not fit the picker.
  if (locale.language() == QLocale::C) return QStringLiteral("dd.MM.yyyy");
  QString format = locale.dateFormat(QLocale::ShortFormat);
  if (!format.contains(QLatin1String("yyyy")))
    format.replace(QRegularExpression(QStringLiteral("y+")), QStringLiteral("yyyy"));
  return format;
}

QString TimeFormat(const QLocale &locale) {
  // Hours and minutes only: the clock is set at second 0 and the settings keep no seconds.
  QString format = locale.timeFormat(QLocale::ShortFormat);
  format.remove(QRegularExpression(QStringLiteral("\\s*t+")));
  format.remove(QRegularExpression(QStringLiteral("[:.]?s+")));
  return format.trimmed();
}

// The layout's texts were fitted to the device's dialog font, whose widths are those of
// the common Arial-metric faces; a condensed face comes closest where none is installed.
QFont DialogFont() {
  QFont font = QApplication::font();
  QStringList families = {
      QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
      QStringLiteral("Liberation Sans"),      QStringLiteral("Arimo"),
      QStringLiteral("Nimbus Sans"),          QStringLiteral("DejaVu Sans Condensed")};
  families.append(font.families().isEmpty() ? QStringList{font.family()} : font.families());
  font.setFamilies(families);
  font.setPixelSize(FONT_PIXELS);
  return font;
}

void DialogForm::Build(QDialog &dialog, const layout::Dialog &layout) {
  for (int picture : {PIC_ICON, PIC_OFF, PIC_RED, PIC_GREEN, PIC_YELLOW, PIC_BLUE})
    pictures_[picture] = PanelPixmap(picture, dialog.devicePixelRatioF());
  dialog.setFont(DialogFont());
  dialog.setWindowTitle(QString::fromUtf8(layout.caption));
  dialog.setFixedSize(DluX(layout.w), DluY(layout.h));
  for (int i = 0; i < layout.count; ++i) {
    const layout::Control &c = layout.controls[i];
    QWidget *w = Make(dialog, c);
    w->setGeometry(DluRect(c.x, c.y, c.w, c.h));
    if (c.id != -1) {
      w->setObjectName(QStringLiteral("id%1").arg(c.id));
      byId_[c.id] = items_.size();
    }
    if (c.kind == Kind::GroupBox) w->lower();
    if (c.kind == Kind::HiddenText) w->hide();
    items_.push_back({&c, w});
  }
}

QWidget *DialogForm::Make(QDialog &dialog, const layout::Control &c) {
  const QString text = QString::fromUtf8(c.text);
  switch (c.kind) {
    case Kind::GroupBox: return new QGroupBox(text, &dialog);
    case Kind::Lamp: {
      QLabel *lamp = MakeLabel(&dialog, "", Qt::AlignHCenter);
      lamp->setAlignment(Qt::AlignCenter);
      lamp->setPixmap(PictureOf(c.picture));
      return lamp;
    }
    case Kind::Picture: {
      QLabel *picture = MakeLabel(&dialog, "", Qt::AlignLeft);
      picture->setPixmap(PictureOf(c.picture));
      return picture;
    }
    case Kind::PushButton:
    case Kind::DefaultButton: {
      auto *button = new QPushButton(text, &dialog);
      button->setAutoDefault(false);
      button->setDefault(c.kind == Kind::DefaultButton);
      return button;
    }
    case Kind::Text: return MakeLabel(&dialog, c.text, Qt::AlignLeft);
    case Kind::RightText: return MakeLabel(&dialog, c.text, Qt::AlignRight);
    case Kind::CentredText: return MakeLabel(&dialog, c.text, Qt::AlignHCenter);
    case Kind::HiddenText: return MakeLabel(&dialog, c.text, Qt::AlignLeft);
    case Kind::CheckBox: return new DialogCheckBox(text, &dialog);
    case Kind::CheckBoxLeft: {
      // Text on the left, right-aligned against the box at the right edge.
      auto *box = new DialogCheckBox(text, &dialog);
      box->setLayoutDirection(Qt::RightToLeft);
      return box;
    }
    case Kind::Trackbar: {
      auto *slider = new QSlider(Qt::Horizontal, &dialog);
      slider->setTickPosition(QSlider::NoTicks);
      slider->setFocusPolicy(Qt::StrongFocus);
      return slider;
    }
    case Kind::UpDown: return new UpDownControl(&dialog);
    case Kind::DatePicker: {
      auto *date = new QDateEdit(&dialog);
      date->setLocale(ProcessLocale());
      date->setDisplayFormat(ShortDateFormat(date->locale()));
      date->setCalendarPopup(true);
      date->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // The simulated clock counts seconds from 1970; earlier dates cannot be set.
      date->setMinimumDate(QDate(1970, 1, 2));
      // The calendar pops up as a window of its own: it gets the panel's face and the
      // dates' locale explicitly.
      date->calendarWidget()->setLocale(date->locale());
      date->calendarWidget()->setFont(dialog.font());
      new RightAlignedPopup(date, date->calendarWidget()->window());
      return date;
    }
    case Kind::TimePicker: {
      auto *time = new QTimeEdit(&dialog);
      time->setLocale(ProcessLocale());
      time->setDisplayFormat(TimeFormat(time->locale()));
      time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      return time;
    }
  }
  return MakeLabel(&dialog, c.text, Qt::AlignLeft);
}

QWidget *DialogForm::Widget(int id) const {
  const auto found = byId_.find(id);
  return found == byId_.end() ? nullptr : items_[found->second].widget;
}

layout::Kind DialogForm::KindOf(int id) const {
  const auto found = byId_.find(id);
  return found == byId_.end() ? Kind::Text : items_[found->second].control->kind;
}

QPixmap DialogForm::PictureOf(int picture) const {
  const auto found = pictures_.find(picture);
  return found == pictures_.end() ? QPixmap() : found->second;
}

}  // namespace qtwin
