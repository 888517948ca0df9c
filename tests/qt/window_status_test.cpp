// The status line below the panel: problems in full words with their remedy (the title
// keeps a few words), the saved settings a refused folder kept from the panel, recording
// with its count of actions, and the about box with the program's version and the
// problem above its OK button, in the words stderr has.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "DialogUnits.h"
#include "PanelLayout.h"
#include "ScenarioTools.h"
#include "window_fixture.h"

namespace {

// What the program writes on stderr while it lives.
class StderrCapture {
 public:
  explicit StderrCapture(const QString &path) : path_(path) {
    std::fflush(stderr);
    saved_ = dup(2);
    const int fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    close(fd);
  }
  ~StderrCapture() { Restore(); }
  QString Text() {
    Restore();
    QFile f(path_);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }
  QString path_;
  int saved_ = -1;
};

QLabel *StatusLine(QWidget *window) {
  return window->findChild<QLabel *>(QStringLiteral("statusLine"));
}

QString StatusText(QWidget *window) {
  const QLabel *status = StatusLine(window);
  return status != nullptr ? status->text() : QStringLiteral("(no status line)");
}

}  // namespace

class WindowStatusTest : public qttest::WindowTestCase {
  Q_OBJECT

 private slots:
  void StatusLineSitsBelowTheExactPanel();
  void ProblemsReadInFullInTheStatusLineAndShortInTheTitle();
  void RefusedFolderSaysTheSavedSettingsWereNotLoaded();
  void AboutBoxShowsTheVersionAndTheProblemAboveOk();
  void RecordingShowsItsActionsAndTheTitleStaysShort();
};

// The dialog area keeps its 240 x 291 units; the line and its menu button lie below it.
void WindowStatusTest::StatusLineSitsBelowTheExactPanel() {
  QVERIFY(MakeWindow());
  QLabel *status = StatusLine(window_.get());
  QVERIFY(status != nullptr);
  const QRect line(status->mapTo(window_.get(), QPoint(0, 0)), status->size());
  QVERIFY2(line.top() >= qtwin::DluY(291), qPrintable(QString::number(line.top())));
  QCOMPARE(window_->width(), qtwin::DluX(240));
  QVERIFY(window_->height() >= line.bottom() + 1);
  QCOMPARE(window_->Control(IDC_SET_LOG)->geometry(), QRect(222, 429, 72, 20));
  auto *menu = window_->findChild<QToolButton *>(QStringLiteral("menuButton"));
  QVERIFY(menu != nullptr && menu->isVisible());
  QVERIFY(menu->mapTo(window_.get(), QPoint(0, 0)).y() >= qtwin::DluY(291));
}

// The title leads with the few words; the status line, stderr and the about box have the
// whole sentence: what failed, the file, and what to do about it.
void WindowStatusTest::ProblemsReadInFullInTheStatusLineAndShortInTheTitle() {
  StderrCapture err(dir_->filePath(QStringLiteral("stderr.txt")));
  // Where the configuration file would be written stands a folder.
  QVERIFY(QDir().mkpath(ConfigPath()));
  QVERIFY(MakeWindow());
  Click(IDOK);
  Click(IDOK);
  QVERIFY(WaitUntilOff());
  QCOMPARE(window_->windowTitle(), QStringLiteral("settings not saved - Aquarium Simulator"));
  const QString status = StatusText(window_.get());
  QVERIFY2(status.startsWith(QStringLiteral("settings not saved: a folder has its name")),
           qPrintable(status));
  QVERIFY2(status.contains(ConfigPath()), qPrintable(status));
  QVERIFY2(status.contains(QStringLiteral("next power-off")), qPrintable(status));
  QCOMPARE(window_->ProblemDetail(), status);
  const QString printed = err.Text();
  QVERIFY2(printed.contains(QStringLiteral("RidivaruVov: ") + status + QLatin1Char('\n')),
           qPrintable(printed));
}

// A folder writable by others is not used: the settings saved in it stay unread, and the
// status line says so, with the remedy.
void WindowStatusTest::RefusedFolderSaysTheSavedSettingsWereNotLoaded() {
  const QString folder = dir_->path() + QStringLiteral("/config/RidivaruVov");
  QVERIFY(QDir().mkpath(folder));
  QFile f(ConfigPath());
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("[UserData]\nAquaTemp=300\n");
  f.close();
  QVERIFY(chmod(QFile::encodeName(folder).constData(), 0777) == 0);
  QVERIFY(MakeWindow());
  QCOMPARE(qobject_cast<QSlider *>(window_->Control(IDC_AQUA_TEMP))->value(), 250);
  const QString status = StatusText(window_.get());
  QVERIFY2(status.contains(QStringLiteral("saved settings were not loaded")), qPrintable(status));
  QVERIFY2(status.contains(QStringLiteral("defaults")), qPrintable(status));
  QVERIFY2(status.contains(QStringLiteral("chmod go-w")), qPrintable(status));
  QVERIFY2(window_->windowTitle().startsWith(QStringLiteral("settings not kept")),
           qPrintable(window_->windowTitle()));
}

void WindowStatusTest::AboutBoxShowsTheVersionAndTheProblemAboveOk() {
  QVERIFY(QDir().mkpath(ConfigPath()));
  QVERIFY(MakeWindow());
  Click(IDOK);
  Click(IDOK);
  QVERIFY(WaitUntilOff());
  QStringList lines;
  QRect problem, ok;
  QTimer::singleShot(100, this, [&] {
    QWidget *box = QApplication::activeModalWidget();
    if (box == nullptr || box == window_.get()) return;
    for (const QLabel *l : box->findChildren<QLabel *>()) {
      if (l->text().isEmpty()) continue;
      lines << l->text();
      if (l->objectName() == QStringLiteral("problem")) problem = l->geometry();
    }
    auto *button = box->findChild<QPushButton *>(QStringLiteral("id1"));
    ok = button->geometry();
    QTest::mouseClick(button, Qt::LeftButton);
  });
  QVERIFY(panel_->OnCommand(IDM_ABOUTBOX));
  QVERIFY2(lines.contains(QStringLiteral("RidivaruVov, Version 1.0.0")),
           qPrintable(lines.join(QLatin1Char('|'))));
  QVERIFY2(lines.contains(StatusText(window_.get())), qPrintable(lines.join(QLatin1Char('|'))));
  QVERIFY(!problem.isEmpty());
  QVERIFY2(problem.bottom() < ok.top(),
           qPrintable(
               QStringLiteral("problem ends at %1, OK at %2").arg(problem.bottom()).arg(ok.top())));
}

void WindowStatusTest::RecordingShowsItsActionsAndTheTitleStaysShort() {
  QVERIFY(MakeWindow());
  window_->Scenarios()->StartRecording();
  QCOMPARE(window_->windowTitle(), QStringLiteral("Recording - Aquarium Simulator"));
  QVERIFY(WaitFor(1000, [&] {
    return StatusText(window_.get()) == QStringLiteral("Recording (Ctrl+Shift+R stops): 0 actions");
  }));
  Click(IDC_SENSOR1);
  Click(IDC_SENSOR2);
  QVERIFY2(WaitFor(1000,
                   [&] {
                     return StatusText(window_.get()) ==
                            QStringLiteral("Recording (Ctrl+Shift+R stops): 2 actions");
                   }),
           qPrintable(StatusText(window_.get())));
  window_->Scenarios()->DiscardRecording();
  QCOMPARE(window_->windowTitle(), QStringLiteral("Aquarium Simulator"));
  QCOMPARE(StatusText(window_.get()), QString());
}

QTEST_MAIN(WindowStatusTest)
#include "window_status_test.moc"
