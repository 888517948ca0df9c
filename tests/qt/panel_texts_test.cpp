// Every text of the three dialogs whole: each caption, label, check box and picker text
// measured with the dialog's own font against its rectangle less the control's frame, at
// the screen scale the test runs with (CTest runs it at 1, 1.5 and 2); the group captions
// set into the frame's top line clear of its left edge; the pop-ups in the panel's face.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyleOption>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>

#include "CBFSimApp.h"
#include "DialogForm.h"
#include "ModalForm.h"
#include "PanelLayout.h"
#include "PanelStyle.h"
#include "window_fixture.h"

namespace {

// The room a control gives its text, in logical pixels, and the text it shows.
struct Room {
  QString text;
  QRect rect;
};

// A push button's contents: its rectangle less the style's frame.
Room ButtonRoom(QPushButton *b) {
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = b->text();
  opt.features = b->isDefault() ? QStyleOptionButton::DefaultButton : QStyleOptionButton::None;
  return {b->text(), b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b)};
}

// A check box's text rectangle, right of (or left of) its box.
Room CheckBoxRoom(QCheckBox *c) {
  QStyleOptionButton opt;
  opt.initFrom(c);
  opt.text = c->text();
  return {c->text(), c->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, c)};
}

// A picker's text: its edit field less the line edit's frame and its 2-pixel margins.
Room PickerRoom(QAbstractSpinBox *spin) {
  auto *edit = spin->findChild<QLineEdit *>();
  QStyleOptionFrame opt;
  opt.initFrom(edit);
  opt.lineWidth = 0;
  QRect r = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
  const QMargins m = edit->textMargins();
  r = r.adjusted(2 + m.left(), m.top(), -2 - m.right(), -m.bottom());
  return {edit->displayText(), r.translated(edit->pos())};
}

// The texts of a dialog that do not fit, the first first; "" when all do.
QString FirstThatDoesNotFit(QWidget &dialog) {
  QStringList misfits;
  for (QWidget *w : dialog.findChildren<QWidget *>()) {
    if (!w->isVisibleTo(&dialog)) continue;
    Room room;
    if (auto *label = qobject_cast<QLabel *>(w)) {
      if (label->text().isEmpty() || label->parentWidget() != &dialog) continue;
      room = {label->text(), label->contentsRect()};
    } else if (auto *button = qobject_cast<QPushButton *>(w)) {
      room = ButtonRoom(button);
    } else if (auto *box = qobject_cast<QCheckBox *>(w)) {
      room = CheckBoxRoom(box);
    } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
      // The caption from its indent to the frame's right line, less the same indent.
      room = {group->title(),
              QRect(0, 0, group->width() - 2 * qtwin::GroupCaptionIndent(), group->height())};
    } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w)) {
      room = PickerRoom(spin);
    } else {
      continue;
    }
    const QFontMetricsF fm(w->font(), w);
    const qreal width = fm.horizontalAdvance(room.text);
    const qreal height = fm.height();
    if (width > room.rect.width() || height > room.rect.height() + 1)
      misfits << QStringLiteral("%1 \"%2\": %3 x %4 px of text in %5 x %6 (%7, %8 px)")
                     .arg(QString::fromLatin1(w->metaObject()->className()), room.text)
                     .arg(width)
                     .arg(height)
                     .arg(room.rect.width())
                     .arg(room.rect.height())
                     .arg(QFontInfo(w->font()).family())
                     .arg(w->font().pixelSize());
  }
  return misfits.join(QStringLiteral("; "));
}

}  // namespace

class PanelTextsTest : public qttest::WindowTestCase {
  Q_OBJECT

 private slots:
  void EveryTextFitsItsRectangle();
  void GroupCaptionsSitOnTheTopLineClearOfTheLeftEdge();
  void PopUpsUseThePanelsFaceAndTheDatesLocale();
  void TimePickerShowsHoursAndMinutesOnly();
};

void PanelTextsTest::EveryTextFitsItsRectangle() {
  QVERIFY(MakeWindow());
  const QString scale = QString::number(window_->devicePixelRatioF());
  // The widest texts the panel writes into its status controls.
  window_->SetText(IDC_EE_READ, "999999");
  window_->SetText(IDC_EE_WRITE, "999999");
  window_->SetText(IDC_PWM1, "-32768");
  window_->SetText(IDC_AQUA_TEXT, "+45.0C");
  window_->SetText(IDC_RTC_DATE, "28.02.2013");
  window_->SetText(IDC_RTC_TIME, "23:58:58");
  window_->SetText(IDC_SPEED_TEXT, "1000");
  window_->SetText(IDOK, "Off");
  QDateTime widest(QDate(2013, 12, 28), QTime(23, 58));
  qobject_cast<QDateEdit *>(window_->Control(IDC_DATE))->setDate(widest.date());
  qobject_cast<QTimeEdit *>(window_->Control(IDC_TIME))->setTime(widest.time());
  const QString panel = FirstThatDoesNotFit(*window_);
  QVERIFY2(panel.isEmpty(), qPrintable(QStringLiteral("panel at scale %1: %2").arg(scale, panel)));

  for (const layout::Dialog *d : {&layout::ABOUT, &layout::LOG_SELECT}) {
    qtwin::ModalForm form(*d, window_.get());
    const QString first = FirstThatDoesNotFit(form);
    QVERIFY2(
        first.isEmpty(),
        qPrintable(
            QStringLiteral("%1 at scale %2: %3").arg(QString::fromUtf8(d->caption), scale, first)));
  }
}

// The caption breaks into the frame's top line: the line runs through the caption's
// middle, and the caption starts clear of the frame's left line.
void PanelTextsTest::GroupCaptionsSitOnTheTopLineClearOfTheLeftEdge() {
  QVERIFY(MakeWindow());
  const QList<QGroupBox *> groups = window_->findChildren<QGroupBox *>();
  QCOMPARE(groups.size(), 4);
  for (QGroupBox *g : groups) {
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect frame =
        g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxFrame, g);
    const QRect label =
        g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    QVERIFY2(label.left() >= frame.left() + 4, qPrintable(g->title()));
    QVERIFY2(frame.top() > label.top() && frame.top() < label.bottom(), qPrintable(g->title()));

    // On the pixels: the frame's left line at the caption's height, and nothing of the
    // caption on it or next to it.
    const QImage image = g->grab().toImage();
    const qreal dpr = image.devicePixelRatio();
    const QRgb background = image.pixel(image.width() / 2, image.height() / 2);
    bool leftLine = false;
    for (int x = 0; x < qCeil(2 * dpr); ++x)
      for (int y = qFloor(frame.top() * dpr) - 1; y <= qCeil((frame.top() + 1) * dpr); ++y)
        leftLine |= image.pixel(x, y) != background;
    QVERIFY2(leftLine, qPrintable(g->title()));
    for (int x = qCeil(2 * dpr); x < qFloor(4 * dpr); ++x)
      for (int y = 0; y < qFloor(label.bottom() * dpr); ++y)
        QVERIFY2(qGray(image.pixel(x, y)) > 100,
                 qPrintable(QStringLiteral("%1: ink at %2,%3").arg(g->title()).arg(x).arg(y)));
  }
}

void PanelTextsTest::PopUpsUseThePanelsFaceAndTheDatesLocale() {
  QVERIFY(MakeWindow());
  auto *date = qobject_cast<QDateEdit *>(window_->Control(IDC_DATE));
  QCalendarWidget *calendar = date->calendarWidget();
  QCOMPARE(calendar->font().family(), window_->font().family());
  QCOMPARE(calendar->font().pixelSize(), window_->font().pixelSize());
  QCOMPARE(calendar->locale().name(), date->locale().name());

  QString menuFamily;
  QLocale menuLocale;
  QTimer::singleShot(100, this, [&] {
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    menuFamily = menu->font().family();
    menuLocale = menu->locale();
    menu->close();
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(300, 460),
                          window_->mapToGlobal(QPoint(300, 460)));
  QApplication::sendEvent(window_.get(), &event);
  QCOMPARE(menuFamily, window_->font().family());
  QCOMPARE(menuLocale.name(), date->locale().name());
}

void PanelTextsTest::TimePickerShowsHoursAndMinutesOnly() {
  QVERIFY(MakeWindow("[UserData]\nRtcTimeHm=2359\n"));  // 0x0937: 09:55
  auto *time = qobject_cast<QTimeEdit *>(window_->Control(IDC_TIME));
  QVERIFY2(!time->displayFormat().contains(QLatin1Char('s')), qPrintable(time->displayFormat()));
  QCOMPARE(time->findChild<QLineEdit *>()->displayText(), QStringLiteral("09:55"));
  QVERIFY(!(time->displayedSections() & QDateTimeEdit::SecondSection));
  QCOMPARE(window_->GetDateTime(IDC_TIME).second, 0);
}

QTEST_MAIN(PanelTextsTest)
#include "panel_texts_test.moc"
