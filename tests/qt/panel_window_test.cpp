// The front panel window on real widgets (offscreen platform) with the real library and
// its firmware thread: power, keys, the display's and lamps' pixels, the keyboard.
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "CBFSimApp.h"
#include "DeviceFace.h"
#include "LampPictures.h"
#include "PainterSurface.h"
#include "PanelLayout.h"
#include "PanelStyle.h"
#include "window_fixture.h"

// Drives the panel window through simulated clicks and key presses and checks the result in four
// places: the panel's own state, grabbed pixels, the session log and the configuration file. Tests
// that need a window call MakeWindow() first and then work on the inherited window_ and panel_;
// the painter test does without and draws a bare CSegmentDisplay into an image. Since the device
// runs in real time, state is awaited with WaitFor() or WaitUntilOff() under a time limit. Pixel
// checks compare a picture with what the panel holds, so state and grab have to belong to the same
// moment.
class PanelWindowTest : public qttest::WindowTestCase {
  Q_OBJECT

 private slots:
  void PowerOnShowsTheAnimationThenU120AndLogsFromLogOnToLogOff();
  void HeaterClickInAutomaticModeTogglesItsLampAndIsLogged();
  void GrabAfterPowerOnShowsTheDigitsAndLampsThePanelHolds();
  void PainterDrawsEveryStrokeIncludingTheDecimalPoint();
  void EnterTogglesPowerWhicheverControlHasTheFocus();
  void EscapeAndTheCloseBoxActAsCloseWithoutLogOff();
};

// ---------------------------------------------------------------- power and firmware

void PanelWindowTest::PowerOnShowsTheAnimationThenU120AndLogsFromLogOnToLogOff() {
  QVERIFY(MakeWindow());
  auto *power = qobject_cast<QPushButton *>(window_->Control(IDOK));
  Click(IDOK);
  QCOMPARE(power->text(), QStringLiteral("Off"));
  QVERIFY(QFileInfo::exists(QString::fromStdString(panel_->History().FileName())));
  QCOMPARE(Log().value(0).value(2), QStringLiteral("LogON"));

  // The lamp test fills each digit to 0xFF, then the device shows U, 1, 2, 0 and blinks
  // its Pause and Stop lamps in startup mode.
  bool filled = false, u120 = false, pause = false, stop = false;
  QElapsedTimer t;
  t.start();
  // Stays -1 if U120 never appears, which the range check on the elapsed time would also reject.
  qint64 u120At = -1;
  const bool seen = WaitFor(
      10000, [&] { return u120 && pause && stop; },
      [&] {
        const uint8_t *d = panel_->Display().Digits();
        // Counts only before U120 has been seen; the first and last digit stand for the whole row.
        if (!u120 && d[0] == 0xFF && d[3] == 0xFF) filled = true;
        if (!u120 && face::Shows(d, "U120")) {
          u120 = true;
          u120At = t.elapsed();
        }
        if (!u120) return;
        const int pausePic = window_->PictureShown(IDC_LAMP_PAUSE);
        const int stopPic = window_->PictureShown(IDC_LAMP_STOP);
        // Grabs only when a lamp is logically lit. The two flags latch separately, so the blinking
        // lamps need not be caught lit in the same sample.
        if (pausePic == PIC_YELLOW || stopPic == PIC_RED) {
          const QImage image = window_->grab().toImage();
          if (pausePic == PIC_YELLOW &&
              LampCentre(image, IDC_LAMP_PAUSE) == qttest::Opaque(LampColour(PIC_YELLOW)))
            pause = true;
          if (stopPic == PIC_RED &&
              LampCentre(image, IDC_LAMP_STOP) == qttest::Opaque(LampColour(PIC_RED)))
            stop = true;
        }
      });
  QVERIFY2(seen, qPrintable(QStringLiteral("filled %1 U120 %2 pause %3 stop %4")
                                .arg(filled)
                                .arg(u120)
                                .arg(pause)
                                .arg(stop)));
  QVERIFY(filled);
  // Bounds the animation from both sides: U120 at 2499 ms is too early, at 6000 ms too late.
  QVERIFY2(u120At >= 2500 && u120At < 6000, qPrintable(QString::number(u120At)));

  Click(IDOK);
  QVERIFY(WaitUntilOff());
  QCOMPARE(power->text(), QStringLiteral("On"));
  const QByteArray config = Config();
  for (const char *entry : {"[UserData]", "AquaTemp=250", "AirTemp=230", "TimeScale=1", "LogMask="})
    QVERIFY2(config.contains(entry), entry);
  const QList<QStringList> log = Log();
  // More than two rows means something was logged between the LogON and LogOFF rows checked next.
  QVERIFY(log.size() > 2);
  QCOMPARE(log.front().value(2), QStringLiteral("LogON"));
  QCOMPARE(log.back().value(2), QStringLiteral("LogOFF"));
}

void PanelWindowTest::HeaterClickInAutomaticModeTogglesItsLampAndIsLogged() {
  QVERIFY(MakeWindow());
  Click(IDOK);
  // The device leaves its five startup seconds for automatic mode ("State" 1).
  QVERIFY(WaitFor(15000, [&] {
    return qttest::CountOf(Log(), QStringLiteral("State"), QStringLiteral("1")) > 0;
  }));
  QTest::qWait(300);
  const int before = window_->PictureShown(IDC_LAMP_HEATER);
  // Heater rows may already exist by now, so the click is judged by the count growing, not by a
  // row being present.
  const int heaterLines = qttest::CountOf(Log(), QStringLiteral("Heater"));
  Click(IDC_KEY_HEATER);
  QVERIFY(WaitFor(3000, [&] { return window_->PictureShown(IDC_LAMP_HEATER) != before; }));
  QVERIFY(WaitFor(1000,
                  [&] { return qttest::CountOf(Log(), QStringLiteral("Heater")) > heaterLines; }));
  // Counts over the whole log since power on, so a second "3" row fails just as a missing one
  // does.
  QCOMPARE(qttest::CountOf(Log(), QStringLiteral("State"), QStringLiteral("3")), 1);
}

// A broken painter or picture binding shows up as a pixel that differs from what the
// panel's logic holds at the moment of the grab.
void PanelWindowTest::GrabAfterPowerOnShowsTheDigitsAndLampsThePanelHolds() {
  QVERIFY(MakeWindow());
  Click(IDOK);
  QImage image;
  QVERIFY(WaitFor(8000, [&] {
    if (!face::Shows(panel_->Display().Digits(), "U120")) return false;
    // Grabbed inside the condition, right after the digits match. The checks below read the panel
    // live, not from a copy, so a wait added between them and this grab could compare an old
    // picture with newer state.
    image = window_->grab().toImage();
    return true;
  }));
  QVERIFY(image.save(QStringLiteral(QT_ARTIFACT_DIR "/panel_after_power_on.png")));
  // At ratio 1 widget coordinates can be used directly as image pixels, as the sampling below
  // does.
  QCOMPARE(image.devicePixelRatio(), 1.0);

  const CSegmentDisplay &d = panel_->Display();
  QCOMPARE(d.X(), window_->Control(IDC_DISPLAY)->x() + 8);
  QCOMPARE(d.Y(), window_->Control(IDC_DISPLAY)->y() + 8);
  int lit = 0;
  for (int digit = 0; digit < 4; ++digit) {
    for (const qttest::StrokeMid &s : qttest::STROKE_MIDS) {
      // Stroke midpoints are in display units, with 6 units from one digit to the next; Scale()
      // turns units into pixels.
      const QPoint at(d.X() + (6 * digit + s.x) * d.Scale(), d.Y() + s.y * d.Scale());
      const bool on = (d.Digit(digit) & s.mask) != 0;
      lit += on;
      QVERIFY2(image.pixel(at) == (on ? qttest::LIT : qttest::UNLIT),
               qPrintable(QStringLiteral("digit %1 segment %2: %3")
                              .arg(digit)
                              .arg(s.name)
                              .arg(qttest::RgbText(image.pixel(at)))));
    }
  }
  QVERIFY(lit >= 13);  // U, 1, 2, 0 light 5 + 2 + 5 + 6 segments, points apart

  int litLamps = 0;
  for (int id : qttest::LAMPS) {
    const int picture = window_->PictureShown(id);
    litLamps += picture != PIC_OFF;
    QVERIFY2(LampCentre(image, id) == qttest::Opaque(LampColour(picture)),
             qPrintable(QStringLiteral("lamp %1 picture %2: %3")
                            .arg(id)
                            .arg(picture)
                            .arg(qttest::RgbText(LampCentre(image, id)))));
  }
  // Without a lit lamp the loop would have compared nothing but PIC_OFF pictures.
  QVERIFY(litLamps > 0);
  QVERIFY(litLamps < 16);
}

// The painter strokes a zero-length line as nothing; the point must still be a dot.
void PanelWindowTest::PainterDrawsEveryStrokeIncludingTheDecimalPoint() {
  struct Case {
    const char *name;
    uint8_t segments;
  };
  // 0x04 is the decimal point's bit, so 0xFB (0xFF without 0x04) lights everything except the
  // point.
  const Case cases[] = {
      {"point only", 0x04}, {"all lit", 0xFF}, {"all dark", 0x00}, {"eight", 0xFB}};
  for (const Case &c : cases) {
    CSegmentDisplay display;
    QVERIFY(display.Setup(10, 10, 6, 2, 0x008000, 0xD0D0D0, 5));
    display.SetDigit(1, c.segments);
    QImage image(100, 80, QImage::Format_ARGB32);
    // A new QImage has undefined contents; the fill makes pixels the display leaves untouched
    // predictable.
    image.fill(Qt::white);
    {
      // The inner scope destroys the painter, and so ends the painting, before the image is read.
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      qtwin::PainterSurface surface(painter);
      QVERIFY(display.Draw(surface));
    }
    for (const qttest::StrokeMid &s : qttest::STROKE_MIDS) {
      // Samples digit 1, the one set above: its origin is 10 + 6 * 6 = 46, so a stroke midpoint at
      // unit (5, 9) lands on pixel (76, 64).
      const QPoint at(10 + (6 + s.x) * 6, 10 + s.y * 6);
      const QRgb want = (c.segments & s.mask) ? qttest::LIT : qttest::UNLIT;
      QVERIFY2(
          image.pixel(at) == want,
          qPrintable(
              QStringLiteral("%1, %2: %3").arg(c.name, s.name, qttest::RgbText(image.pixel(at)))));
    }
    // A lit point is a dot of the pen's width (5 px), not a single pixel.
    if (c.segments & 0x04) {
      // The four direct neighbours of (76, 64), left, right, above and below, must have the full
      // lit colour too.
      for (const QPoint &p : {QPoint(77, 64), QPoint(75, 64), QPoint(76, 65), QPoint(76, 63)})
        QCOMPARE(image.pixel(p), qttest::LIT);
    }
  }
}

// ---------------------------------------------------------------- keyboard

void PanelWindowTest::EnterTogglesPowerWhicheverControlHasTheFocus() {
  QVERIFY(MakeWindow());
  struct Case {
    const char *name;
    int id;
    Qt::Key key;
  };
  const Case cases[] = {
      {"key button", IDC_KEY_LIGHT, Qt::Key_Return}, {"power button", IDOK, Qt::Key_Return},
      {"close button", IDCANCEL, Qt::Key_Return},    {"slider", IDC_AQUA_TEMP, Qt::Key_Return},
      {"check box", IDC_SENSOR1, Qt::Key_Enter},     {"date picker", IDC_DATE, Qt::Key_Return},
      {"time picker", IDC_TIME, Qt::Key_Enter},      {"speed", IDC_SPEED, Qt::Key_Return},
  };
  // Carried from case to case: the first Enter switches on, the second off, and so on. Adding or
  // reordering cases changes which controls are tried in which direction.
  bool running = false;
  for (const Case &c : cases) {
    QWidget *w = window_->Control(c.id);
    w->setFocus();
    // keyClick() delivers to exactly the widget it is given, so a control that hands its focus to
    // a proxy needs the key sent there.
    QWidget *target = w->focusProxy() != nullptr ? w->focusProxy() : w;
    QTest::keyClick(target, c.key);
    running = !running;
    QVERIFY2(panel_->Running() == running, c.name);
    // Switching off takes time to finish; the next case's Enter must start from a completed stop.
    if (!running) QVERIFY2(WaitUntilOff(), c.name);
    // Matters most for the close button, where Enter must switch the power and not close the
    // window.
    QVERIFY2(window_->isVisible(), c.name);
  }
}

// Escape with the device on asks first (window_close_test answers both ways); here the
// user confirms.
void PanelWindowTest::EscapeAndTheCloseBoxActAsCloseWithoutLogOff() {
  struct Case {
    const char *name;
    std::function<void(qtwin::PanelWindow &)> close;
  };
  const Case cases[] = {
      {"escape",
       [this](qtwin::PanelWindow &w) {
         QTimer::singleShot(100, this, [] {
           if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
             for (QAbstractButton *b : box->buttons())
               if (b->text() == QStringLiteral("Close")) b->click();
         });
         QTest::keyClick(w.Control(IDC_KEY_UP), Qt::Key_Escape);
       }},
      {"close box", [](qtwin::PanelWindow &w) { w.close(); }},
  };
  for (const Case &c : cases) {
    QVERIFY(MakeWindow());
    Click(IDOK);
    QTest::qWait(200);
    c.close(*window_);
    QVERIFY2(!window_->isVisible(), c.name);
    QVERIFY2(window_->result() == IDCANCEL, c.name);
    const QString logFile = QString::fromStdString(panel_->History().FileName());
    DestroyWindow();
    const QList<QStringList> log = qttest::ReadLog(logFile);
    QVERIFY2(!log.isEmpty() && log.back().value(2) != QStringLiteral("LogOFF"), c.name);
    QVERIFY2(!Config().contains("[UserData]"), c.name);
  }
}

// Supplies main() with a QApplication. The class with Q_OBJECT is defined in this .cpp, so its
// generated moc code has to be included after it.
QTEST_MAIN(PanelWindowTest)
#include "panel_window_test.moc"
