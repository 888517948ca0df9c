// PainterSurface.cpp - pen selection and strokes of the display on a QPainter.
#include "PainterSurface.h"

#include <QPen>

namespace qtwin {
namespace {

// Pixel (x, y) covers x..x+1; a stroke through its centre covers whole pixels with an
// odd pen width, as the device's framework draws a line through (x, y).
QPointF Centre(const QPoint &p) { return QPointF(p.x() + 0.5, p.y() + 0.5); }

}  // namespace

void PainterSurface::SelectPen(const Pen &pen) {
  if (penSet_ && pen == pen_) return;
  pen_ = pen;
  penSet_ = true;
  const QColor colour((pen.colour >> 16) & 0xFF, (pen.colour >> 8) & 0xFF, pen.colour & 0xFF);
  painter_.setPen(QPen(colour, pen.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// The painter strokes a zero-length line with round caps as nothing at all; the device's
// decimal point is such a line, so it is drawn as a point, which the round pen makes a
// dot of the pen's width.
void PainterSurface::LineTo(int x, int y) {
  const QPoint to(x, y);
  if (to == at_)
    painter_.drawPoint(Centre(to));
  else
    painter_.drawLine(Centre(at_), Centre(to));
  at_ = to;
}

}  // namespace qtwin
