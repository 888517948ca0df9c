// PainterSurface.h - the seven-segment display's drawing operations on a QPainter:
// solid pens with round ends, lines between pixel centres, a zero-length line as a dot.
#pragma once

#include <QPainter>
#include <QPoint>

#include "IDrawSurface.h"

namespace qtwin {

class PainterSurface : public IDrawSurface {
 public:
  // Draws through `painter`, which the caller has set up (antialiasing, clip).
  explicit PainterSurface(QPainter &painter) : painter_(painter) {}

  void SelectPen(const Pen &pen) override;
  void MoveTo(int x, int y) override { at_ = QPoint(x, y); }
  void LineTo(int x, int y) override;

 private:
  QPainter &painter_;
  QPoint at_;
  Pen pen_{};
  bool penSet_ = false;
};

}  // namespace qtwin
