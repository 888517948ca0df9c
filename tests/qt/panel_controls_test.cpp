// Controls that work as people expect and tell what they do: the Speed box (typing, a
// held arrow that speeds up, steps above 200, the rate in force), the date and time
// pickers (typing where clicked, a refused year said and held, right-aligned), the
// keyboard's keys for the device's keys, tooltips, the beeper's cue and sound, the log's
// entries in the menu, "All" and "None" in "Set Log...", and what accessibility clients
// read of the changing texts.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "AccessibleFace.h"
#include "CBFSimDlg.h"
#include "PanelLayout.h"
#include "UpDownControl.h"
#include "fwcore.h"
#include "window_fixture.h"

namespace {

QAccessibleInterface *Accessible(QWidget *w) { return QAccessible::queryAccessibleInterface(w); }

// Simulated seconds that pass while `wallMs` of real time pass.
int64_t ClockAdvanceOver(int wallMs) {
  const int64_t before = fwcore_GetRtcTime();
  QTest::qWait(wallMs);
  return fwcore_GetRtcTime() - before;
}

}  // namespace

class PanelControlsTest : public qttest::WindowTestCase {
  Q_OBJECT

 private slots:
  void SpeedTakesATypedValueAndEnterDoesNotPowerTheDevice();
  void SpeedHeldArrowStepsFasterAndGoesOnAbove200();
  void ClockRunsAtTheSpeedShownBeforeAndAfterPowerOff();
  void PickersTakeTypingWhereClickedAndAreRightAligned();
  void ARefusedYearIsSaidAndSetWaitsForASecondPress();
  void FunctionKeysHoldTheDevicesKeysAndTooltipsSaySo();
  void BeeperShowsACueAndRingsOnlyWhenSwitchedOn();
  void MenuOpensTheLogFolderAndTheCurrentLog();
  void SetLogAllAndNoneTickEveryBox();
  void AccessibleNamesCarryTheChangingTexts();
};

// Typed into the Speed box, a speed applies with Enter, which here powers nothing; a
// speed above 200 is taken up to 1000.
void PanelControlsTest::SpeedTakesATypedValueAndEnterDoesNotPowerTheDevice() {
  QVERIFY(MakeWindow());
  auto *speed = qobject_cast<qtwin::UpDownControl *>(window_->Control(IDC_SPEED));
  QLineEdit *field = speed->Field();
  QVERIFY(field != nullptr && field->isVisible());
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, QStringLiteral("37"));
  QTest::keyClick(field, Qt::Key_Return);
  QCOMPARE(panel_->TimeScale(), 37);
  QVERIFY(!panel_->Running());
  QCOMPARE(field->text(), QStringLiteral("37"));

  field->selectAll();
  QTest::keyClicks(field, QStringLiteral("650"));
  QTest::keyClick(field, Qt::Key_Enter);
  QCOMPARE(panel_->TimeScale(), 650);
  field->selectAll();
  QTest::keyClicks(field, QStringLiteral("5000"));
  QTest::keyClick(field, Qt::Key_Return);
  QCOMPARE(panel_->TimeScale(), 1000);

  // Escape puts the shown speed back and leaves the window open.
  field->selectAll();
  QTest::keyClicks(field, QStringLiteral("3"));
  QTest::keyClick(field, Qt::Key_Escape);
  QVERIFY(window_->isVisible());
  QCOMPARE(field->text(), QStringLiteral("1000"));
  QCOMPARE(panel_->TimeScale(), 1000);
  // Untouched, Enter is the power button again.
  QTest::keyClick(field, Qt::Key_Return);
  QVERIFY(panel_->Running());
}

void PanelControlsTest::SpeedHeldArrowStepsFasterAndGoesOnAbove200() {
  QVERIFY(MakeWindow());
  auto *speed = qobject_cast<qtwin::UpDownControl *>(window_->Control(IDC_SPEED));
  QToolButton *up = speed->findChildren<QToolButton *>().value(0);
  QVERIFY(up != nullptr && up->arrowType() == Qt::UpArrow);
  // Held: ten steps of 1 a second, then of 5, then of 25; 100 within 4.5 s (one step
  // each would take 10 s).
  QTest::mousePress(up, Qt::LeftButton);
  const bool fast = WaitFor(4500, [&] { return panel_->TimeScale() >= 100; });
  QTest::mouseRelease(up, Qt::LeftButton);
  QVERIFY2(fast, qPrintable(QString::number(panel_->TimeScale())));
  QCOMPARE(qtwin::UpDownControl::StepSize(0), 1);
  QCOMPARE(qtwin::UpDownControl::StepSize(10), 5);
  QCOMPARE(qtwin::UpDownControl::StepSize(30), 25);
  DestroyWindow();

  // From a stored 300 the Up arrow goes on to 1000; at 200 it stops there otherwise.
  QVERIFY(MakeWindow("[UserData]\nTimeScale=300\n"));
  speed = qobject_cast<qtwin::UpDownControl *>(window_->Control(IDC_SPEED));
  speed->setFocus();
  QTest::keyClick(speed, Qt::Key_Up);
  QCOMPARE(panel_->TimeScale(), 301);
  QCOMPARE(speed->Maximum(), CBFSimDlg::SCALE_MAX);
  DestroyWindow();
  QVERIFY(MakeWindow("[UserData]\nTimeScale=200\n"));
  speed = qobject_cast<qtwin::UpDownControl *>(window_->Control(IDC_SPEED));
  speed->setFocus();
  QTest::keyClick(speed, Qt::Key_Up);
  QCOMPARE(panel_->TimeScale(), 200);
}

// The clock runs as fast as the Speed box says, after the start and after a power off
// alike (at speed 100, 20 simulated seconds take 0.2 s; at speed 1 they take 20 s).
void PanelControlsTest::ClockRunsAtTheSpeedShownBeforeAndAfterPowerOff() {
  QVERIFY(MakeWindow("[UserData]\nTimeScale=100\n"));
  QVERIFY(WaitFor(3000, [] {
    static int64_t start = fwcore_GetRtcTime();
    return fwcore_GetRtcTime() - start >= 20;
  }));
  Click(IDOK);
  Click(IDOK);
  QVERIFY(WaitUntilOff());
  QCOMPARE(qobject_cast<qtwin::UpDownControl *>(window_->Control(IDC_SPEED))->Position(), 100);
  const int64_t off = fwcore_GetRtcTime();
  QVERIFY2(WaitFor(3000, [&] { return fwcore_GetRtcTime() - off >= 20; }),
           qPrintable(QString::number(ClockAdvanceOver(100))));
}

void PanelControlsTest::PickersTakeTypingWhereClickedAndAreRightAligned() {
  QVERIFY(MakeWindow());
  auto *date = qobject_cast<QDateEdit *>(window_->Control(IDC_DATE));
  auto *time = qobject_cast<QTimeEdit *>(window_->Control(IDC_TIME));
  QVERIFY(date->alignment() & Qt::AlignRight);
  QVERIFY(time->alignment() & Qt::AlignRight);
  QLineEdit *text = date->findChild<QLineEdit *>();
  // A click in the middle of "2013", then four digits.
  const QString shown = text->displayText();
  const auto yearAt = shown.indexOf(QStringLiteral("2013"));
  QVERIFY(yearAt >= 0);
  const QFontMetrics fm(text->font());
  const int right = text->width() - 2 - fm.horizontalAdvance(shown.mid(yearAt + 2)) - 4;
  QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(right, text->height() / 2));
  QTest::qWait(20);
  QTest::keyClicks(date, QStringLiteral("2016"));
  QCOMPARE(date->date(), QDate(2016, 2, 1));
  // The time's minutes, clicked at the right end.
  QLineEdit *clock = time->findChild<QLineEdit *>();
  QTest::mouseClick(clock, Qt::LeftButton, {}, QPoint(clock->width() - 6, clock->height() / 2));
  QTest::qWait(20);
  QTest::keyClicks(time, QStringLiteral("45"));
  QCOMPARE(time->time(), QTime(9, 45));
}

// "1960" cannot be a year of the clock: the picker says so in red and in the status line,
// and the "Set" that left it does not silently set another date; a second press does.
void PanelControlsTest::ARefusedYearIsSaidAndSetWaitsForASecondPress() {
  QVERIFY(MakeWindow());
  auto *date = qobject_cast<QDateEdit *>(window_->Control(IDC_DATE));
  date->setFocus();
  date->setSelectedSection(QDateTimeEdit::YearSection);
  QTest::keyClicks(date, QStringLiteral("1960"));
  const int64_t before = fwcore_GetRtcTime();
  QTest::mouseClick(window_->Control(IDC_SET_CLOCK), Qt::LeftButton);
  const QString status = window_->StatusText();
  QVERIFY2(
      status.startsWith(QStringLiteral("Date \"")) && status.contains(QStringLiteral("refused")),
      qPrintable(status));
  QCOMPARE(date->date(), QDate(2013, 2, 1));
  QVERIFY(date->palette().color(QPalette::Text).red() > 150);
  // The clock was not set back to 1 February 2013 09:00 by that press.
  QVERIFY(std::llabs(fwcore_GetRtcTime() - before) < 5);
  QTest::mouseClick(window_->Control(IDC_SET_CLOCK), Qt::LeftButton);
  const QDateTime set = QDateTime::fromSecsSinceEpoch(fwcore_GetRtcTime());
  QCOMPARE(set.date(), QDate(2013, 2, 1));
}

// F3 holds Heater as the mouse would: the key's level while F3 is down, the button shown
// pressed; every key button's tooltip names its key.
void PanelControlsTest::FunctionKeysHoldTheDevicesKeysAndTooltipsSaySo() {
  QVERIFY(MakeWindow());
  auto *heater = qobject_cast<QPushButton *>(window_->Control(IDC_KEY_HEATER));
  window_->Control(IDC_AQUA_TEMP)->setFocus();
  QTest::keyPress(window_->Control(IDC_AQUA_TEMP), Qt::Key_F3);
  QCOMPARE(fwcore_GetADCValue(0), CBFSimDlg::KeyLevel(3));
  QVERIFY(heater->isDown());
  QTest::qWait(300);
  QCOMPARE(fwcore_GetADCValue(0), CBFSimDlg::KeyLevel(3));
  QTest::keyRelease(window_->Control(IDC_AQUA_TEMP), Qt::Key_F3);
  QCOMPARE(fwcore_GetADCValue(0), 0);
  QVERIFY(!heater->isDown());
  QVERIFY(!panel_->Running());

  const char *keys[12] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                          "F9", "F7", "F8", "F10", "F12", "F11"};
  for (int k = 0; k < 12; ++k) {
    const QString tip = window_->Control(KEY_BUTTONS[k])->toolTip();
    QVERIFY2(tip.endsWith(QStringLiteral("(%1)").arg(QLatin1String(keys[k]))), qPrintable(tip));
  }
  for (int id : {IDC_LAMP_HEATER, IDC_LAMP_SERVICE, IDOK, IDC_SPEED, IDC_AQUA_TEMP, IDC_SET_LOG,
                 IDC_DATE, IDC_EE_WRITE})
    QVERIFY2(!window_->Control(id)->toolTip().isEmpty(), qPrintable(QString::number(id)));
  QVERIFY(!window_->DisplayElement()->toolTip().isEmpty());
}

// The device beeps at power-up: the cue shows while it sounds and goes with it; the bell
// rings only with the sound switched on, which the settings keep.
void PanelControlsTest::BeeperShowsACueAndRingsOnlyWhenSwitchedOn() {
  QVERIFY(MakeWindow());
  QVERIFY(!window_->BeepSound());
  Click(IDOK);
  QVERIFY(WaitFor(3000, [&] { return window_->BeepShown(); }));
  QVERIFY(WaitFor(3000, [&] { return !window_->BeepShown(); }));
  QCOMPARE(window_->BeepSounds(), 0);
  Click(IDOK);
  QVERIFY(WaitUntilOff());
  window_->SetBeepSound(true);
  QVERIFY(Config().contains("BeepSound=1"));
  Click(IDOK);
  QVERIFY(WaitFor(3000, [&] { return window_->BeepShown(); }));
  QCOMPARE(window_->BeepSounds(), 1);
}

void PanelControlsTest::MenuOpensTheLogFolderAndTheCurrentLog() {
  QVERIFY(MakeWindow());
  QList<QUrl> opened;
  window_->openUrl = [&](const QUrl &url) {
    opened << url;
    return true;
  };
  window_->ShowCurrentLog();
  QVERIFY2(window_->StatusText().startsWith(QStringLiteral("No log yet")),
           qPrintable(window_->StatusText()));
  Click(IDOK);
  window_->ShowCurrentLog();
  window_->OpenLogFolder();
  QCOMPARE(opened.size(), 2);
  QCOMPARE(opened[0].toLocalFile(), QString::fromStdString(panel_->History().FileName()));
  QCOMPARE(opened[1].toLocalFile(), QString::fromStdString(panel_->History().Folder()));

  // Both are in the context menu.
  QStringList texts;
  QTimer::singleShot(100, this, [&] {
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    for (QAction *a : menu->actions()) texts << a->text();
    menu->close();
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(300, 460),
                          window_->mapToGlobal(QPoint(300, 460)));
  QApplication::sendEvent(window_.get(), &event);
  QVERIFY(texts.contains(QStringLiteral("Open log folder")));
  QVERIFY(texts.contains(QStringLiteral("Show the current log")));
}

void PanelControlsTest::SetLogAllAndNoneTickEveryBox() {
  QVERIFY(MakeWindow());
  QStringList problems;
  QTimer::singleShot(100, this, [&] {
    QWidget *dlg = QApplication::activeModalWidget();
    if (dlg == nullptr || dlg == window_.get()) return problems.append(QStringLiteral("no dialog"));
    auto *none = dlg->findChild<QPushButton *>(QStringLiteral("selectNone"));
    auto *all = dlg->findChild<QPushButton *>(QStringLiteral("selectAll"));
    if (none == nullptr || all == nullptr) {
      problems.append(QStringLiteral("no buttons"));
      return static_cast<void>(dlg->close());
    }
    QTest::mouseClick(none, Qt::LeftButton);
    for (const QCheckBox *box : dlg->findChildren<QCheckBox *>())
      if (box->isChecked()) problems << box->text();
    QTest::mouseClick(all, Qt::LeftButton);
    QTest::mouseClick(none, Qt::LeftButton);
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("id1")), Qt::LeftButton);
  });
  Click(IDC_SET_LOG);
  QCOMPARE(problems, QStringList{});
  QCOMPARE(panel_->LogMask(), 0u);
}

// Names that carry the texts, and follow them: the power button, the counters, the clock,
// the speed and the display.
void PanelControlsTest::AccessibleNamesCarryTheChangingTexts() {
  QVERIFY(MakeWindow());
  auto name = [](QWidget *w) { return Accessible(w)->text(QAccessible::Name); };
  QCOMPARE(name(window_->Control(IDOK)), QStringLiteral("On"));
  Click(IDOK);
  QCOMPARE(name(window_->Control(IDOK)), QStringLiteral("Off"));
  auto *writes = qobject_cast<QLabel *>(window_->Control(IDC_EE_WRITE));
  QVERIFY(WaitFor(3000, [&] {
    return writes->text() != QStringLiteral("0") && writes->text() != QStringLiteral("999999") &&
           name(writes) == QStringLiteral("EE Write: ") + writes->text();
  }));
  auto *clock = qobject_cast<QLabel *>(window_->Control(IDC_RTC_TIME));
  QCOMPARE(name(clock), QStringLiteral("Simulated time: ") + clock->text());
  QCOMPARE(name(window_->Control(IDC_RTC_DATE)), QStringLiteral("Simulated date: 01.02.2013"));
  QCOMPARE(name(window_->Control(IDC_AQUA_TEXT)), QStringLiteral("Aqua Temp shown: +25.0C"));
  QCOMPARE(name(window_->Control(IDC_PWM1)).left(6), QStringLiteral("PWM1: "));
  QCOMPARE(name(window_->Control(IDC_SPEED)), QStringLiteral("Speed: 1"));
  QVERIFY(WaitFor(8000, [&] {
    return name(window_->DisplayElement()).remove(QLatin1Char('.')) ==
           QStringLiteral("Display: U120");
  }));
}

QTEST_MAIN(PanelControlsTest)
#include "panel_controls_test.moc"
