// window_fixture.h - the real front panel window on the real library for the window's
// tests: a private configuration and state folder per test, the event loop run until a
// condition holds, the log file read back, pixels of the grabbed window.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "CBFSimDlg.h"
#include "PanelWindow.h"
#include "temp_dir.h"

namespace qttest {

// The tests' scratch folder, its paths also as QString (path() and filePath(), as
// QTemporaryDir gives them).
class QtTempDir : public fwtest::TempDir {
 public:
  QtTempDir() : fwtest::TempDir("qttest") {}
  QString path() const { return QString::fromStdString(Path()); }
  QString filePath(const QString &name) const { return path() + QLatin1Char('/') + name; }
};

constexpr QRgb LIT = qRgb(0, 128, 0);
constexpr QRgb UNLIT = qRgb(208, 208, 208);

// The middle of each segment stroke in grid units, with the segment's bit.
struct StrokeMid {
  const char *name;
  uint8_t mask;
  int x, y;
};
extern const StrokeMid STROKE_MIDS[8];
// The sixteen lamps: group A bits 0..7, then group B bits 0..7.
extern const int LAMPS[16];

QString RgbText(QRgb c);
QRgb Opaque(uint32_t rgb);
// The non-empty lines of a log, each as its five fields: date, time, name, column 1, column 2.
QList<QStringList> ReadLog(const QString &path);
// Lines of one event, and of those with column 1 equal to col1 when it is given.
int CountOf(const QList<QStringList> &log, const QString &name, const QString &col1 = {});

class WindowFixture {
 protected:
  // For the test class's init() and cleanup(): XDG folders in a new temporary folder.
  void SetUpFolders();
  void TearDown();
  // Writes the configuration file (when given), then builds and shows the real window.
  bool MakeWindow(const QByteArray &config = {});
  // The panel goes first (stopping its firmware), then the window; the library is closed
  // so that the next window opens it on its own folder.
  void DestroyWindow();
  void Click(int id);
  // After "Off": runs the event loop until the firmware has ended and the panel is off.
  bool WaitUntilOff(int ms = 5000);
  QString ConfigPath() const;
  QByteArray Config() const;
  QList<QStringList> Log() const;
  // Runs the event loop until done() or the time is up; every turn calls watch first.
  static bool WaitFor(int ms, const std::function<bool()> &done,
                      const std::function<void()> &watch = {});
  // The pixel at the centre of a lamp in a grab of the whole window.
  QRgb LampCentre(const QImage &panelImage, int id) const;

  std::unique_ptr<QtTempDir> dir_;
  std::unique_ptr<qtwin::PanelWindow> window_;
  std::unique_ptr<CBFSimDlg> panel_;
};

// The base of every window test class: the panel's style and locale once, a private
// configuration and state folder for each test function.
class WindowTestCase : public QObject, protected WindowFixture {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init() { SetUpFolders(); }
  void cleanup() { TearDown(); }
};

}  // namespace qttest
