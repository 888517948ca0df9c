// ChartWindow.h - the chart of the day beside the panel: a window of its own (not modal,
// resizable; Escape and Ctrl+W close it) that draws the day chart's last 24 simulated hours, or the
// last hour, and follows the clock a few times a second, whatever the panel's speed.
#pragma once

#include <QBasicTimer>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "DayChart.h"
#include "SvgTimeline.h"

class CBFHistory;
class QCheckBox;
class QScrollArea;

namespace qtwin {

class ChartCanvas;

class ChartWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int REFRESH_MS = 250;

  explicit ChartWindow(const chart::DayChart &model, QWidget *parent = nullptr);
  ~ChartWindow() override;

  // The last hour instead of the last 24 hours.
  void SetZoomed(bool zoomed);
  bool Zoomed() const;
  // Copies the model and rebuilds the picture now (the timer does it while shown).
  void Refresh();
  // What is drawn, for tests.
  const chart::ChartData &Data() const { return data_; }
  const timeline::Document &Picture() const { return doc_; }
  int Refreshes() const { return refreshes_; }

 signals:
  // The window was closed (its close box, Escape, Ctrl+W) or hidden.
  void Hidden();

 protected:
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  void timerEvent(QTimerEvent *event) override;

 private:
  const chart::DayChart &model_;
  chart::ChartData data_;
  timeline::Document doc_;
  QBasicTimer timer_;
  QCheckBox *zoom_ = nullptr;
  QScrollArea *scroll_ = nullptr;
  ChartCanvas *canvas_ = nullptr;
  uint64_t seenOffers_ = ~0ull;
  int64_t seenNow_ = -1;
  int refreshes_ = 0;
};

// The panel window's chart: the model observes the panel's log from binding on, so the
// window shows the day so far whenever it is opened.
class ChartHost {
 public:
  ChartHost();
  ~ChartHost();
  ChartHost(const ChartHost &) = delete;
  ChartHost &operator=(const ChartHost &) = delete;

  void Attach(CBFHistory &history);
  // The model stays: an event being offered on the firmware thread may still reach it.
  void Detach();
  // The chart window, made (not shown) when there is none yet; `made` tells which.
  ChartWindow *Make(QWidget *owner, bool *made = nullptr);
  // Opens (or raises) the chart window.
  ChartWindow *Show(QWidget *owner);
  ChartWindow *Window() const { return window_; }
  const chart::DayChart &Model() const { return *model_; }

 private:
  std::unique_ptr<chart::DayChart> model_;
  CBFHistory *history_ = nullptr;
  QPointer<ChartWindow> window_;
};

}  // namespace qtwin
