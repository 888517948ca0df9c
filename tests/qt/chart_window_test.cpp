// The chart of the day beside the panel: opened from the context menu as a window of its
// own, fed with what the panel offers its log (with no log file open), drawn with the
// panel's lamp colour where a lamp was lit.
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollArea>
#include <QTimer>
#include <QtTest>

#include "CBFSimApp.h"
#include "ChartWindow.h"
#include "LampPictures.h"
#include "PanelLayout.h"
#include "PanelStyle.h"
#include "fwcore.h"
#include "window_fixture.h"

namespace {

// 4 February 2013, 09:00 UTC (the tests run with TZ=UTC).
constexpr int64_t T0 = 1359968400;

// The device clock at T0 + s; the offers below then carry that time.
void ClockAt(int64_t s) { fwcore_RtcInit(static_cast<uint32_t>(T0 + s), 0, 1); }

}  // namespace

// A known hour: power on, temperatures, the heater lit for 30 minutes, the fan blinking
// for three seconds, an alarm raised and cleared. Offered as the panel offers them.
void OfferKnownHour(CBFHistory &log) {
  ClockAt(0);
  log.Write(LOG_ON, 1, 0);
  log.Write(LOG_AQUA_T, 250, 0);
  log.Write(LOG_AIR_T, 230, 0);
  log.Write(LOG_HEATER, 1, 0);
  ClockAt(10);
  log.Write(LOG_STATE, 1, 0);
  for (int s = 0; s < 4; ++s) {
    ClockAt(100 + s);
    log.Write(LOG_FAN, s % 2 == 0 ? 1 : 0, 0);
  }
  ClockAt(600);
  log.Write(LOG_AQUA_T, 251, 0);
  log.Write(LOG_AQUA_T, 251, 0);  // a repeat: no change
  log.Write(LOG_SENSOR1, 1, 0);   // not charted
  ClockAt(1800);
  log.Write(LOG_AQUA_T, 252, 0);
  log.Write(LOG_HEATER, 0, 0);
  log.Write(LOG_ALARM, 0x0002, 0);
  ClockAt(2400);
  log.Write(LOG_ALARM, 0x0002, 0);
  log.Write(LOG_ALARM, 0, 0);
}

class ChartWindowTest : public qttest::WindowTestCase {
  Q_OBJECT

 private slots:
  void ContextMenuOpensTheChartAsAWindowOfItsOwn();
  void ChartHoldsTheChangesThePanelOffered();
  void GrabShowsTheLampColourWhereTheHeaterWasLit();
};

void ChartWindowTest::ContextMenuOpensTheChartAsAWindowOfItsOwn() {
  QVERIFY(MakeWindow());
  QStringList texts;
  QTimer::singleShot(100, this, [&] {
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    QAction *chart = nullptr;
    for (QAction *a : menu->actions()) {
      if (a->isSeparator()) continue;
      texts << a->text();
      if (a->text() == QStringLiteral("Chart...")) chart = a;
    }
    if (chart != nullptr)
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chart).center());
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(300, 460),
                          window_->mapToGlobal(QPoint(300, 460)));
  QApplication::sendEvent(window_.get(), &event);
  QVERIFY2(texts.contains(QStringLiteral("Chart...")), qPrintable(texts.join(u'|')));

  qtwin::ChartWindow *chart = window_->Chart().Window();
  QVERIFY(chart != nullptr);
  QVERIFY(QTest::qWaitForWindowExposed(chart));
  QVERIFY(chart->isWindow());
  QCOMPARE(chart->windowModality(), Qt::NonModal);
  QVERIFY(chart->minimumSize().width() < chart->maximumSize().width());
  const QSize before = chart->size();
  chart->resize(before + QSize(200, 100));
  QTRY_COMPARE(chart->size(), before + QSize(200, 100));
  // The panel stays usable beside it.
  Click(IDC_SENSOR1);
  QVERIFY(panel_->Sensor1() != 0);
  // The refresh timer follows the clock while the window is shown.
  const int refreshes = chart->Refreshes();
  QTRY_VERIFY_WITH_TIMEOUT(chart->Refreshes() > refreshes, 3000);
}

void ChartWindowTest::ChartHoldsTheChangesThePanelOffered() {
  QVERIFY(MakeWindow());
  // No file is open and nothing is selected: the chart sees the offers all the same.
  panel_->History().SetMask(0);
  OfferKnownHour(panel_->History());
  qtwin::ChartWindow *chart = window_->OpenChart();
  chart->Refresh();
  const chart::ChartData &d = chart->Data();

  QCOMPARE(d.water.size(), size_t{3});
  QCOMPARE(d.water.back().v, 252);
  QCOMPARE(d.air.size(), size_t{1});
  QCOMPARE(d.mode.size(), size_t{2});  // startup, then automatic
  QCOMPARE(d.mode.back().s, uint8_t{chart::MODE_AUTO});
  QCOMPARE(d.marks.size(), size_t{2});  // raised, cleared; the repeat is no mark
  QCOMPARE(d.marks.front().code, uint16_t{0x0002});

  const std::vector<chart::State> &heater = d.lamps[2];
  QCOMPARE(heater.size(), size_t{2});
  QCOMPARE(heater[0].s, uint8_t{chart::LAMP_LIT});
  QCOMPARE(heater[0].t, T0);
  QCOMPARE(heater[1].t, T0 + 1800);
  // Toggles a second apart are one blinking span, ended by the last toggle.
  const std::vector<chart::State> &fan = d.lamps[3];
  QCOMPARE(fan.size(), size_t{3});
  QCOMPARE(fan[1].s, uint8_t{chart::LAMP_BLINK_LIT});
  QCOMPARE(fan[1].t, T0 + 100);
  QCOMPARE(fan[2].s, uint8_t{chart::LAMP_DARK});
  QCOMPARE(fan[2].t, T0 + 103);
  QVERIFY(d.lamps[0].size() <= 1);  // the light never lit
}

void ChartWindowTest::GrabShowsTheLampColourWhereTheHeaterWasLit() {
  QVERIFY(MakeWindow());
  OfferKnownHour(panel_->History());
  qtwin::ChartWindow *chart = window_->OpenChart();
  QVERIFY(QTest::qWaitForWindowExposed(chart));
  chart->SetZoomed(true);
  chart->Refresh();
  const QImage image = chart->grab().toImage();
  QVERIFY(image.save(QStringLiteral(QT_ARTIFACT_DIR "/chart_window.png")));

  auto *canvas = chart->findChild<QScrollArea *>()->widget();
  const QPoint origin = canvas->mapTo(chart, QPoint(0, 0));
  const timeline::Document &doc = chart->Picture();
  const timeline::TimelineLayout l = timeline::LayOut(doc, canvas->width());
  size_t heaterRow = 0;
  while (heaterRow < doc.rows.size() && doc.rows[heaterRow].name != "Heater") ++heaterRow;
  QVERIFY(heaterRow < doc.rows.size());
  const int y = origin.y() + static_cast<int>(l.rows[heaterRow].top + l.rows[heaterRow].height / 2);
  auto pixelAt = [&](int64_t s) {
    return image.pixel(origin.x() + static_cast<int>(l.X(doc, (T0 + s) * 1000)), y) & 0xFFFFFF;
  };
  const QRgb lamp = LampColour(PIC_YELLOW);
  QCOMPARE(pixelAt(900), lamp);
  QVERIFY(pixelAt(2100) != lamp);
  // The rest of the picture is drawn too: the time axis has its labels.
  QVERIFY(l.ticks.size() >= 4);
}

QTEST_MAIN(ChartWindowTest)
#include "chart_window_test.moc"
