// ChartWindow.cpp - the chart window: a copy of the model a few times a second, the
// timeline drawn to the window's width, the zoom box; and the panel window's chart host.
#include "ChartWindow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "CBFHistory.h"
#include "TimelinePainter.h"

namespace qtwin {

// The picture at the canvas's width; as high as its rows.
class ChartCanvas : public QWidget {
 public:
  // Opaque painting is promised to Qt, so paintEvent has to fill the whole rectangle before it
  // draws.
  explicit ChartCanvas(const timeline::Document &doc) : doc_(doc) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  void Relayout() {
    const timeline::TimelineLayout l = timeline::LayOut(doc_, width());
    const int h = static_cast<int>(std::ceil(l.height));
    // Rounded up so that the last row isn't cut: a height of 300.2 gives 301. An unchanged height
    // is not set again, as resizeEvent also comes through here.
    if (minimumHeight() != h) setMinimumHeight(h);
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgb(timeline::colours::BACKGROUND));
    PaintTimeline(p, doc_, width());
  }
  void resizeEvent(QResizeEvent *) override { Relayout(); }

 private:
  // Refers to the window's own document, which Refresh rebuilds in place; the canvas then only
  // needs a new layout and a repaint.
  const timeline::Document &doc_;
};

ChartWindow::ChartWindow(const chart::DayChart &model, QWidget *parent)
    : QWidget(parent, Qt::Window), model_(model) {
  setWindowTitle(QStringLiteral("Chart of the day"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto *top = new QVBoxLayout(this);
  top->setContentsMargins(6, 6, 6, 6);
  auto *bar = new QHBoxLayout;
  zoom_ = new QCheckBox(QStringLiteral("Last hour only"), this);
  bar->addWidget(zoom_);
  bar->addStretch(1);
  top->addLayout(bar);
  canvas_ = new ChartCanvas(doc_);
  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidget(canvas_);
  top->addWidget(scroll_, 1);
  connect(zoom_, &QCheckBox::toggled, this, [this] {
    seenNow_ = -1;
    Refresh();
  });
  resize(1000, 560);
  // Escape and Ctrl+W; the desktop's own "Close" keys are often Ctrl+W too, and two
  // shortcuts on one key would both stay silent.
  for (const QKeySequence &keys :
       {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
    auto *shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &QWidget::close);
  }
  Refresh();
}

ChartWindow::~ChartWindow() = default;

void ChartWindow::SetZoomed(bool zoomed) { zoom_->setChecked(zoomed); }
bool ChartWindow::Zoomed() const { return zoom_->isChecked(); }

// Nothing is copied while neither the clock nor the model moved (a powered-off panel).
void ChartWindow::Refresh() {
  const int64_t now = model_.Now();
  // Read before the copy: an event offered in between changes the count, and the next refresh
  // picks it up.
  const uint64_t offers = model_.Offers();
  if (now == seenNow_ && offers == seenOffers_) return;
  seenNow_ = now;
  seenOffers_ = offers;
  model_.CopyTo(data_, now);
  // In seconds, back from the copy's own time: zoomed at 90000, the picture runs from 86400 to
  // 90000.
  const int64_t span = Zoomed() ? 3600 : chart::DAY_SECONDS;
  chart::BuildTimeline(data_, data_.now - span, data_.now, doc_);
  ++refreshes_;
  canvas_->Relayout();
  canvas_->update();
}

void ChartWindow::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Brings the picture up to date at once instead of after the first timer interval; hideEvent
  // stops the timer, so a hidden window copies nothing.
  Refresh();
  timer_.start(REFRESH_MS, this);
}

void ChartWindow::hideEvent(QHideEvent *event) {
  timer_.stop();
  QWidget::hideEvent(event);
  emit Hidden();
}

void ChartWindow::timerEvent(QTimerEvent *event) {
  if (event->timerId() == timer_.timerId())
    Refresh();
  else
    QWidget::timerEvent(event);
}

ChartHost::ChartHost() : model_(std::make_unique<chart::DayChart>()) {}

// The history lets go of the model first, then the window, which holds a reference to it, is
// deleted before the members go. If the owner has already destroyed the window, the QPointer is
// null and the delete does nothing.
ChartHost::~ChartHost() {
  Detach();
  delete window_.data();
}

void ChartHost::Attach(CBFHistory &history) {
  // An earlier history must stop reporting to the model before the new one starts.
  Detach();
  history_ = &history;
  history.SetObserver(model_.get());
}

void ChartHost::Detach() {
  if (history_ != nullptr) history_->SetObserver(nullptr);
  history_ = nullptr;
}

ChartWindow *ChartHost::Make(QWidget *owner, bool *made) {
  if (made != nullptr) *made = window_ == nullptr;
  if (window_ == nullptr) window_ = new ChartWindow(*model_, owner);
  return window_;
}

ChartWindow *ChartHost::Show(QWidget *owner) {
  Make(owner);
  window_->show();
  window_->raise();
  window_->activateWindow();
  return window_;
}

}  // namespace qtwin
