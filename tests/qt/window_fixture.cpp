// window_fixture.cpp - folders, window lifetime, waiting and log reading for the tests.
#include "window_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtTest>
#include <fstream>

#include "CBFSimApp.h"
#include "LogLine.h"
#include "PanelLayout.h"
#include "PanelStyle.h"
#include "fwcore.h"

namespace qttest {

// Drives a real panel window for the tests. SetUpFolders points the XDG variables into a temporary
// folder, MakeWindow builds the window there, and TearDown undoes both. In between, tests click
// controls, run the event loop through WaitFor, and read back the log, the configuration or
// pixels.
const StrokeMid STROKE_MIDS[8] = {
    {"a", 0x08, 2, 0}, {"b", 0x20, 4, 2}, {"c", 0x40, 4, 6}, {"d", 0x02, 2, 8},
    {"e", 0x01, 0, 6}, {"f", 0x10, 0, 2}, {"g", 0x80, 2, 4}, {"point", 0x04, 5, 9},
};

const int LAMPS[16] = {IDC_LAMP_LIGHT,  IDC_LAMP_USER,    IDC_LAMP_HEATER, IDC_LAMP_FAN,
                       IDC_LAMP_FILTER, IDC_LAMP_AIR,     IDC_LAMP_SENS1,  IDC_LAMP_SENS2,
                       IDC_LAMP_NIGHT,  IDC_LAMP_MORNING, IDC_LAMP_DAY,    IDC_LAMP_EVENING,
                       IDC_LAMP_PAUSE,  IDC_LAMP_STOP,    IDC_LAMP_ALARM,  IDC_LAMP_SERVICE};

QString RgbText(QRgb c) {
  return QStringLiteral("(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// qRgb sets alpha to 255, so 0x008000 becomes (0,128,0) and compares equal to LIT.
QRgb Opaque(uint32_t rgb) { return qRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

QList<QStringList> ReadLog(const QString &path) {
  QList<QStringList> lines;
  std::ifstream in(QFile::encodeName(path).toStdString(), std::ios::binary);
  LogLine l;
  ForEachLogText(in, [&](const std::string &text) {
    if (text.empty()) return true;
    SplitLogLine(text, l);
    QStringList fields;
    for (const std::string *f : {&l.date, &l.time, &l.name, &l.column1, &l.column2})
      fields.append(QString::fromLatin1(f->data(), static_cast<qsizetype>(f->size())));
    lines.append(fields);
    return true;
  });
  return lines;
}

int CountOf(const QList<QStringList> &log, const QString &name, const QString &col1) {
  int n = 0;
  for (const QStringList &l : log)
    if (l.size() > 3 && l[2] == name && (col1.isEmpty() || l[3] == col1)) ++n;
  return n;
}

void WindowFixture::SetUpFolders() {
  dir_ = std::make_unique<QtTempDir>();
  qputenv("XDG_CONFIG_HOME", (dir_->path() + QStringLiteral("/config")).toLocal8Bit());
  qputenv("XDG_STATE_HOME", (dir_->path() + QStringLiteral("/state")).toLocal8Bit());
}

void WindowFixture::TearDown() {
  DestroyWindow();
  dir_.reset();
}

// With an empty config, a file already in the folder stays and is what the window starts from.
bool WindowFixture::MakeWindow(const QByteArray &config) {
  if (!config.isEmpty()) {
    if (!QDir().mkpath(QFileInfo(ConfigPath()).path())) return false;
    QFile f(ConfigPath());
    if (!f.open(QIODevice::WriteOnly) || f.write(config) != config.size()) return false;
  }
  window_ = std::make_unique<qtwin::PanelWindow>();
  panel_ = std::make_unique<CBFSimDlg>(*window_);
  window_->Open(*panel_);
  return QTest::qWaitForWindowExposed(window_.get());
}

// Reverses MakeWindow, since the panel was built on the window. The null check lets TearDown run
// after a test has already destroyed its window.
void WindowFixture::DestroyWindow() {
  if (window_) window_->Unbind();
  panel_.reset();
  window_.reset();
  fwcore_Close();
}

void WindowFixture::Click(int id) { QTest::mouseClick(window_->Control(id), Qt::LeftButton); }

bool WindowFixture::WaitUntilOff(int ms) {
  return WaitFor(ms, [&] { return !panel_->Running() && !panel_->Stopping(); });
}

QString WindowFixture::ConfigPath() const {
  return dir_->path() + QStringLiteral("/config/RidivaruVov/fwcore_Vovororu.cfg");
}

QByteArray WindowFixture::Config() const {
  QFile f(ConfigPath());
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The panel supplies the file name, so read the log before DestroyWindow.
QList<QStringList> WindowFixture::Log() const {
  return ReadLog(QString::fromStdString(panel_->History().FileName()));
}

bool WindowFixture::WaitFor(int ms, const std::function<bool()> &done,
                            const std::function<void()> &watch) {
  QElapsedTimer t;
  t.start();
  // The condition is tested before the clock, so it gets one check even with ms = 0, and one more
  // after the last wait.
  for (;;) {
    if (watch) watch();
    if (done()) return true;
    if (t.elapsed() > ms) return false;
    QTest::qWait(2);
  }
}

// geometry() is relative to the parent, so this needs lamps placed directly in the grabbed widget
// and a grab with one image pixel per logical pixel.
QRgb WindowFixture::LampCentre(const QImage &panelImage, int id) const {
  return panelImage.pixel(window_->Control(id)->geometry().center());
}

void WindowTestCase::initTestCase() {
  qtwin::UsePanelStyle();
  CBFSimApp::InitLocale();
}

}  // namespace qttest
