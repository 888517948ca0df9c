// Nothing of the user's work goes without asking: the save dialog's Cancel returns to the
// recording, closing with a recording not saved asks, Escape and Enter in a field being
// edited stay in the field, Escape with the device on asks; SIGTERM and SIGHUP close as
// "Close" does and end the log; a new start waits for a window that is still closing.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <csignal>
#include <thread>

#include "CBFSimDlg.h"
#include "InteractiveWindow.h"
#include "PanelLayout.h"
#include "ScenarioTools.h"
#include "WindowLock.h"
#include "WindowLockDialog.h"
#include "child_process.h"
#include "fwcore.h"
#include "window_fixture.h"

namespace {

// Clicks the button of the modal message box named `name` that reads `text`, once it is
// open; what the box said goes to *said.
void AnswerWhenAsked(QObject *context, const QString &name, const QString &text,
                     QString *said = nullptr) {
  auto *poll = new QTimer(context);
  QObject::connect(poll, &QTimer::timeout, context, [=] {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (box == nullptr || box->objectName() != name) return;
    poll->stop();
    poll->deleteLater();
    if (said != nullptr) *said = box->text() + QLatin1Char(' ') + box->informativeText();
    for (QAbstractButton *b : box->buttons())
      if (b->text().remove(QLatin1Char('&')) == text) return b->click();
  });
  poll->start(20);
}

// Whether process `pid` has a handler of its own for `sig`.
bool Catches(pid_t pid, int sig) {
  QFile f(QStringLiteral("/proc/%1/status").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray &line : f.readAll().split('\n'))
    if (line.startsWith("SigCgt:"))
      return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (sig - 1)) & 1;
  return false;
}

}  // namespace

class WindowCloseTest : public qttest::WindowTestCase {
  Q_OBJECT

 private slots:
  void CancelInTheSaveDialogReturnsToRecording();
  void CloseWithAnUnsavedRecordingAsksSaveDiscardOrCancel();
  void EscapeAndEnterInAPickerBeingEditedStayInThePicker();
  void EscapeWithTheDeviceOnAsksFirst();
  void SigtermClosesAsCloseStopsTheFirmwareAndEndsTheLog();
  void SigtermEndsTheProgramWithStatusZero();
  void ANewStartWaitsForAWindowStillClosing();
};

// The recording goes on while the dialog is open and after its Cancel.
void WindowCloseTest::CancelInTheSaveDialogReturnsToRecording() {
  QVERIFY(MakeWindow());
  qtwin::ScenarioTools *tools = window_->Scenarios();
  tools->StartRecording();
  Click(IDC_SENSOR1);
  QString titleInDialog;
  bool recordingInDialog = false;
  QTimer::singleShot(200, this, [&] {
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    titleInDialog = window_->windowTitle();
    recordingInDialog = tools->Recording();
    dialog->reject();
  });
  QTest::keyClick(window_.get(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(titleInDialog, QStringLiteral("Recording - Aquarium Simulator"));
  QVERIFY(recordingInDialog);
  QVERIFY(tools->Recording());
  QCOMPARE(window_->windowTitle(), QStringLiteral("Recording - Aquarium Simulator"));
  Click(IDC_SENSOR2);
  QVERIFY(QString::fromStdString(tools->RecordingText("")).contains(QStringLiteral("Sensor 2")));
}

void WindowCloseTest::CloseWithAnUnsavedRecordingAsksSaveDiscardOrCancel() {
  QVERIFY(MakeWindow());
  window_->Scenarios()->StartRecording();
  Click(IDC_SENSOR1);
  QString said;
  AnswerWhenAsked(this, QStringLiteral("closeWhileRecording"), QStringLiteral("Cancel"), &said);
  Click(IDCANCEL);
  QVERIFY2(said.contains(QStringLiteral("not been saved")), qPrintable(said));
  QVERIFY(window_->isVisible());
  QVERIFY(window_->Scenarios()->Recording());

  // Save, then Cancel in the file dialog: still open, still recording.
  AnswerWhenAsked(this, QStringLiteral("closeWhileRecording"), QStringLiteral("Save"));
  QTimer::singleShot(300, this, [] {
    if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
      dialog->reject();
  });
  window_->close();
  QVERIFY(window_->isVisible());
  QVERIFY(window_->Scenarios()->Recording());

  AnswerWhenAsked(this, QStringLiteral("closeWhileRecording"), QStringLiteral("Discard"));
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  QVERIFY(!window_->isVisible());
  QVERIFY(!window_->Scenarios()->HasRecording());
}

// Escape leaves the edit (the picker shows its date again), Enter confirms the field;
// neither closes the window nor powers the device. Untouched, Enter is power again.
void WindowCloseTest::EscapeAndEnterInAPickerBeingEditedStayInThePicker() {
  QVERIFY(MakeWindow());
  auto *date = qobject_cast<QDateEdit *>(window_->Control(IDC_DATE));
  date->setFocus();
  date->setSelectedSection(QDateTimeEdit::DaySection);
  QTest::keyClicks(date, QStringLiteral("15"));
  QCOMPARE(date->date(), QDate(2013, 2, 15));
  QTest::keyClick(date, Qt::Key_Escape);
  QVERIFY(window_->isVisible());
  QCOMPARE(date->date(), QDate(2013, 2, 1));

  date->setSelectedSection(QDateTimeEdit::DaySection);
  QTest::keyClicks(date, QStringLiteral("20"));
  QTest::keyClick(date, Qt::Key_Return);
  QVERIFY(!panel_->Running());
  QCOMPARE(date->date(), QDate(2013, 2, 20));
  QTest::keyClick(date, Qt::Key_Escape);  // nothing edited: the close command again
  QVERIFY(!window_->isVisible());
}

void WindowCloseTest::EscapeWithTheDeviceOnAsksFirst() {
  QVERIFY(MakeWindow());
  Click(IDOK);
  QString said;
  AnswerWhenAsked(this, QStringLiteral("closeWhileRunning"), QStringLiteral("Cancel"), &said);
  QTest::keyClick(window_->Control(IDC_KEY_LIGHT), Qt::Key_Escape);
  QVERIFY2(said.contains(QStringLiteral("The device is on")), qPrintable(said));
  QVERIFY(window_->isVisible());
  QVERIFY(panel_->Running());
  AnswerWhenAsked(this, QStringLiteral("closeWhileRunning"), QStringLiteral("Close"));
  QTest::keyClick(window_->Control(IDC_KEY_LIGHT), Qt::Key_Escape);
  QVERIFY(!window_->isVisible());
  // The close box and "Close" do not ask.
  DestroyWindow();
  QVERIFY(MakeWindow());
  Click(IDOK);
  Click(IDCANCEL);
  QVERIFY(!window_->isVisible());
}

// The window the user runs, a SIGTERM during the start-up animation: the window goes,
// the firmware is stopped with its EEPROM written to the configuration file, and the
// log ends with "LogOFF".
void WindowCloseTest::SigtermClosesAsCloseStopsTheFirmwareAndEndsTheLog() {
  const QString folder = dir_->path() + QStringLiteral("/config/RidivaruVov");
  QVERIFY(QDir().mkpath(folder));
  WindowLock lock;
  QCOMPARE(lock.Take(folder.toStdString()), WindowLock::Result::Taken);
  QString logFile;
  bool signalled = false;
  auto *poll = new QTimer(this);
  connect(poll, &QTimer::timeout, this, [&] {
    qtwin::PanelWindow *w = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
      if (auto *p = qobject_cast<qtwin::PanelWindow *>(top)) w = p;
    if (w == nullptr || !w->isVisible() || w->Panel() == nullptr) return;
    if (!w->Panel()->Running()) return QTest::mouseClick(w->Control(IDOK), Qt::LeftButton);
    if (signalled || fwcore_GetEeWriteCounter() == 0) return;
    logFile = QString::fromStdString(w->Panel()->History().FileName());
    signalled = true;
    raise(SIGTERM);
  });
  poll->start(20);
  QElapsedTimer t;
  t.start();
  QCOMPARE(qtwin::RunInteractiveWindow(lock), 0);
  poll->stop();
  QVERIFY(signalled);
  QVERIFY2(t.elapsed() < 15000, qPrintable(QString::number(t.elapsed())));
  const QList<QStringList> log = qttest::ReadLog(logFile);
  QVERIFY(!log.isEmpty());
  QCOMPARE(log.back().value(2), QStringLiteral("LogOFF"));
  QVERIFY(Config().contains("[EEProm]"));
  QVERIFY(!Config().contains("[UserData]"));  // "Close" saves no settings
  fwcore_Close();
}

void WindowCloseTest::SigtermEndsTheProgramWithStatusZero() {
  for (int sig : {SIGTERM, SIGHUP}) {
    fwtest::Child child({.program = RIDIVARUVOV_BIN, .env = {{"QT_QPA_PLATFORM", "offscreen"}}});
    QVERIFY(child.Started());
    QVERIFY(WaitFor(10000,
                    [&] { return Catches(child.Pid(), SIGTERM) && Catches(child.Pid(), SIGHUP); }));
    child.Signal(sig);
    const fwtest::Outcome o = child.Wait(std::chrono::seconds(15));
    QVERIFY2(o.status == 0 && o.signal == 0,
             qPrintable(QStringLiteral("signal %1: status %2, signal %3: %4")
                            .arg(sig)
                            .arg(o.status)
                            .arg(o.signal)
                            .arg(QString::fromStdString(o.err))));
    QVERIFY2(o.err.find("closing as \"Close\" does") != std::string::npos, o.err.c_str());
  }
}

// A lock whose holder has said it is closing is waited for, not refused.
void WindowCloseTest::ANewStartWaitsForAWindowStillClosing() {
  const std::string folder = dir_->Path();
  WindowLock first;
  QCOMPARE(first.Take(folder), WindowLock::Result::Taken);
  first.MarkClosing();
  std::thread ending([&first] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    first.Release();
  });
  WindowLock second;
  const bool taken = qtwin::TakeWindowLock(second, folder);
  ending.join();
  QVERIFY(taken);
  QVERIFY(second.Held());
  QVERIFY(QApplication::activeModalWidget() == nullptr);
}

QTEST_MAIN(WindowCloseTest)
#include "window_close_test.moc"
