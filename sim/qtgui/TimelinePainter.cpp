// TimelinePainter.cpp - the timeline's rows, lines, marks and axes with QPainter.
#include "TimelinePainter.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace qtwin {

namespace {

using timeline::colours::BACKGROUND;
using timeline::colours::DARK_LAMP;
using timeline::colours::GRID;
using timeline::colours::PLOT;
using timeline::colours::TEXT;

QColor Colour(uint32_t rgb) { return QColor::fromRgb(rgb & 0xFFFFFF); }

QColor Darker(uint32_t rgb, double f) {
  const QColor c = Colour(rgb);
  return QColor::fromRgbF(static_cast<float>(c.redF() * (1 - f)),
                          static_cast<float>(c.greenF() * (1 - f)),
                          static_cast<float>(c.blueF() * (1 - f)));
}

QString Text(const std::string &s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Text with its baseline at y, anchored at its start, middle or end like the SVG's.
void DrawText(QPainter &p, double x, double y, const std::string &s, int anchor, uint32_t colour) {
  const QString t = Text(s);
  const double w = p.fontMetrics().horizontalAdvance(t);
  const double left = anchor == 0 ? x : anchor == 1 ? x - w / 2 : x - w;
  p.setPen(Colour(colour));
  p.drawText(QPointF(left, y), t);
}

// Diagonal stripes: the blinking spans.
QBrush Stripes(uint32_t base, uint32_t stripe) {
  QImage tile(6, 6, QImage::Format_RGB32);
  tile.fill(Colour(base));
  for (int y = 0; y < 6; ++y)
    for (int k = 0; k < 2; ++k) tile.setPixelColor((y + k) % 6, y, Colour(stripe));
  return QBrush(tile);
}

}  // namespace

void PaintTimeline(QPainter &p, const timeline::Document &d, double width) {
  using timeline::RowKind;
  using timeline::SpanKind;
  const timeline::TimelineLayout l = timeline::LayOut(d, width);
  p.save();
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  p.setFont(font);
  p.fillRect(QRectF(0, 0, l.width, l.height), Colour(BACKGROUND));

  QFont bold = font;
  bold.setBold(true);
  bold.setPixelSize(14);
  p.setFont(bold);
  DrawText(p, 8, l.titleY, d.title, 0, TEXT);
  p.setFont(font);
  if (!d.subtitle.empty()) DrawText(p, 8, l.subtitleY, d.subtitle, 0, TEXT);

  DrawText(p, l.plotLeft - 6, l.axisY, l.axisLabel, 2, 0x707070);
  for (const timeline::Tick &t : l.ticks) {
    DrawText(p, t.x, l.axisY, t.label, 1, TEXT);
    p.setPen(Colour(GRID));
    p.drawLine(QPointF(t.x, l.rowsTop - 3), QPointF(t.x, l.rowsBottom));
  }
  if (!d.clock.empty()) {
    DrawText(p, l.plotLeft - 6, l.clockAxisY, l.clockAxisLabel, 2, 0x707070);
    for (const timeline::Tick &t : l.clockTicks) {
      DrawText(p, t.x, l.clockAxisY, t.label, 1, TEXT);
      p.setPen(Colour(timeline::colours::FRAME));
      p.drawLine(QPointF(t.x, l.rowsBottom), QPointF(t.x, l.rowsBottom + 4));
    }
  }

  const double plotW = l.plotRight - l.plotLeft;
  for (size_t r = 0; r < d.rows.size(); ++r) {
    const timeline::Row &row = d.rows[r];
    const timeline::RowBox &box = l.rows[r];
    const QRectF frame(l.plotLeft, box.top, plotW, box.height);
    p.fillRect(frame, Colour(PLOT));
    p.setPen(Colour(GRID));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);
    if (row.kind != RowKind::Chart)
      DrawText(p, l.plotLeft - 6, box.top + box.height - 4, row.name, 2, TEXT);

    if (row.kind == RowKind::Spans) {
      for (const timeline::Span &s : row.spans) {
        const int64_t a = std::max(s.from, d.from), b = std::min(s.to, d.to);
        if (b <= a || s.kind == SpanKind::Dark) continue;
        const double x0 = l.X(d, a), x1 = std::max(l.X(d, b), x0 + 0.5);
        const uint32_t colour = s.colour ? s.colour : row.colour;
        const QRectF rect(x0, box.top + 1, x1 - x0, box.height - 2);
        if (s.kind == SpanKind::BlinkLit)
          p.fillRect(rect, Stripes(colour, DARK_LAMP));
        else if (s.kind == SpanKind::BlinkDark)
          p.fillRect(rect, Stripes(DARK_LAMP, colour));
        else
          p.fillRect(rect, Colour(colour));
        p.setPen(QPen(Darker(colour, 0.45), 0.5));
        p.drawRect(rect);
        if (s.kind == SpanKind::Text && !s.label.empty() &&
            static_cast<double>(s.label.size()) * 6.5 + 4 <= x1 - x0)
          DrawText(p, (x0 + x1) / 2, box.top + box.height - 4, s.label, 1, TEXT);
      }
    } else if (row.kind == RowKind::Chart) {
      for (const timeline::ValueTick &v : box.values) {
        DrawText(p, l.plotLeft - 6, v.y + 4, v.label, 2, TEXT);
        p.setPen(Colour(GRID));
        p.drawLine(QPointF(l.plotLeft, v.y), QPointF(l.plotRight, v.y));
      }
      double legendX = l.plotLeft + 6;
      p.setFont([&] {
        QFont f = font;
        f.setBold(true);
        return f;
      }());
      DrawText(p, legendX, box.top + 13, row.name + (row.unit.empty() ? "" : " (" + row.unit + ")"),
               0, TEXT);
      p.setFont(font);
      legendX += static_cast<double>(row.name.size() + row.unit.size() + 3) * 7 + 10;
      p.save();
      p.setClipRect(frame);
      p.setRenderHint(QPainter::Antialiasing, true);
      for (const timeline::Series &s : row.series) {
        DrawText(p, legendX, box.top + 13, s.name, 0, s.colour);
        legendX += static_cast<double>(s.name.size()) * 6.5 + 14;
        size_t i = 0;
        while (i + 1 < s.points.size() && s.points[i + 1].t <= d.from) ++i;
        if (i >= s.points.size() || s.points[i].t > d.to) continue;
        QPainterPath path;
        double y = l.Y(d, r, s.points[i].value);
        path.moveTo(l.X(d, std::max(s.points[i].t, d.from)), y);
        for (++i; i < s.points.size() && s.points[i].t <= d.to; ++i) {
          const double x = l.X(d, s.points[i].t);
          path.lineTo(x, y);
          y = l.Y(d, r, s.points[i].value);
          path.lineTo(x, y);
        }
        path.lineTo(l.X(d, std::clamp(s.end, d.from, d.to)), y);
        QPen pen(Colour(s.colour), 1.5);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
      }
      p.restore();
    } else {
      for (const timeline::Marker &m : row.marks) {
        if (m.t < d.from || m.t > d.to) continue;
        const double x = l.X(d, m.t);
        const QColor c = Colour(timeline::colours::OfMark(m.kind));
        if (m.rule) {
          QPen pen(c, 1, Qt::DashLine);
          p.setPen(pen);
          p.drawLine(QPointF(x, l.rowsTop), QPointF(x, l.rowsBottom));
        }
        const double top = box.top + 3, bottom = box.top + box.height - 3;
        const QPointF tri[3] = {{x, bottom}, {x - 4, top}, {x + 4, top}};
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPolygon(tri, 3);
        // A label that would run past the plot's right edge stands left of its mark.
        const bool left =
            x + 6 + static_cast<double>(m.label.size()) * 6.2 > l.plotRight && x > l.plotLeft + 60;
        if (!m.label.empty())
          DrawText(p, left ? x - 6 : x + 6, bottom - 2, m.label, left ? 2 : 0, c.rgb());
      }
    }
  }
  p.restore();
}

QImage TimelineImage(const timeline::Document &d, int width) {
  const timeline::TimelineLayout l = timeline::LayOut(d, width);
  QImage image(static_cast<int>(std::ceil(l.width)), static_cast<int>(std::ceil(l.height)),
               QImage::Format_RGB32);
  image.fill(Colour(BACKGROUND));
  QPainter p(&image);
  PaintTimeline(p, d, l.width);
  p.end();
  return image;
}

}  // namespace qtwin
