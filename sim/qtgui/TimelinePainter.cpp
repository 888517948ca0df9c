// TimelinePainter.cpp - the timeline's layout drawn with QPainter.
#include "TimelinePainter.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <vector>

namespace qtwin {

namespace {

using timeline::colours::BACKGROUND;
using timeline::colours::GRID;
using timeline::colours::PLOT;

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

// The picture's fonts by style.
struct Fonts {
  QFont plain, bold, title;
  Fonts() : plain(QString::fromLatin1(timeline::FONT_FAMILY)) {
    plain.setPixelSize(timeline::TEXT_PX);
    bold = plain;
    bold.setBold(true);
    title = bold;
    title.setPixelSize(timeline::TITLE_PX);
  }
  const QFont &Of(timeline::TextStyle s) const {
    return s == timeline::TextStyle::Title ? title : s == timeline::TextStyle::Bold ? bold : plain;
  }
};

// A label with its baseline at y, anchored at its start, middle or end as the SVG's.
void Draw(QPainter &p, const Fonts &fonts, const timeline::Label &l) {
  p.setFont(fonts.Of(l.style));
  const QString t = Text(l.text);
  const double w = p.fontMetrics().horizontalAdvance(t);
  const double left = l.anchor == timeline::Anchor::Start    ? l.x
                      : l.anchor == timeline::Anchor::Middle ? l.x - w / 2
                                                             : l.x - w;
  p.setPen(Colour(l.colour));
  p.drawText(QPointF(left, l.y), t);
}

void Draw(QPainter &p, const timeline::Line &l) {
  p.setPen(Colour(l.colour));
  p.drawLine(QPointF(l.x1, l.y1), QPointF(l.x2, l.y2));
}

QRectF Rect(const timeline::Box &b) { return QRectF(b.x, b.y, b.w, b.h); }

// Diagonal stripes: the blinking spans.
QBrush StripeBrush(const timeline::Stripes &s) {
  using timeline::STRIPE_TILE;
  QImage tile(STRIPE_TILE, STRIPE_TILE, QImage::Format_RGB32);
  tile.fill(Colour(s.base));
  for (int y = 0; y < STRIPE_TILE; ++y)
    for (int k = 0; k < timeline::STRIPE_WIDTH; ++k)
      tile.setPixelColor((y + k) % STRIPE_TILE, y, Colour(s.stripe));
  return QBrush(tile);
}

void PaintSpans(QPainter &p, const Fonts &fonts, const std::vector<QBrush> &stripes,
                const timeline::RowBox &box) {
  for (const timeline::SpanBox &s : box.spans) {
    const QRectF rect = Rect(s.box);
    if (s.stripes >= 0)
      p.fillRect(rect, stripes[static_cast<size_t>(s.stripes)]);
    else
      p.fillRect(rect, Colour(s.colour));
    p.setPen(
        QPen(Darker(s.colour, timeline::colours::SPAN_FRAME_SHADE), timeline::SPAN_FRAME_WIDTH));
    p.drawRect(rect);
    if (!s.label.text.empty()) Draw(p, fonts, s.label);
  }
}

void PaintChart(QPainter &p, const Fonts &fonts, const timeline::RowBox &box) {
  for (const timeline::ValueTick &v : box.values) {
    Draw(p, fonts, v.label);
    Draw(p, v.line);
  }
  Draw(p, fonts, box.heading);
  p.save();
  p.setClipRect(Rect(box.frame));
  p.setRenderHint(QPainter::Antialiasing, true);
  for (const timeline::SeriesLine &line : box.lines) {
    Draw(p, fonts, line.legend);
    if (!line.drawn) continue;
    QPainterPath path;
    QPointF at(line.x, line.y);
    path.moveTo(at);
    for (const timeline::PathStep &step : line.steps) {
      (step.vertical ? at.ry() : at.rx()) = step.to;
      path.lineTo(at);
    }
    QPen pen(Colour(line.colour), timeline::SERIES_WIDTH);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
  }
  p.restore();
}

void PaintMarks(QPainter &p, const Fonts &fonts, const timeline::RowBox &box) {
  for (const timeline::MarkBox &m : box.marks) {
    const QColor c = Colour(m.colour);
    if (m.rule) {
      p.setPen(QPen(c, 1, Qt::DashLine));
      p.drawLine(QPointF(m.ruleLine.x1, m.ruleLine.y1), QPointF(m.ruleLine.x2, m.ruleLine.y2));
    }
    const QPointF tri[3] = {{m.x, m.bottom}, {m.left, m.top}, {m.right, m.top}};
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(tri, 3);
    if (!m.label.text.empty()) Draw(p, fonts, m.label);
  }
}

}  // namespace

void PaintTimeline(QPainter &p, const timeline::Document &d, double width) {
  PaintTimeline(p, d, timeline::LayOut(d, width, timeline::Precision::Exact));
}

void PaintTimeline(QPainter &p, const timeline::Document &d, const timeline::TimelineLayout &l) {
  using timeline::RowKind;
  const Fonts fonts;
  std::vector<QBrush> stripes;
  for (const timeline::Stripes &s : l.stripes) stripes.push_back(StripeBrush(s));
  p.save();
  p.setFont(fonts.plain);
  p.fillRect(QRectF(0, 0, l.width, l.height), Colour(BACKGROUND));
  Draw(p, fonts, l.title);
  if (!l.subtitle.text.empty()) Draw(p, fonts, l.subtitle);

  Draw(p, fonts, l.axisName);
  for (const timeline::Tick &t : l.ticks) {
    Draw(p, fonts, t.label);
    Draw(p, t.line);
  }
  if (l.clockAxis) {
    Draw(p, fonts, l.clockAxisName);
    for (const timeline::Tick &t : l.clockTicks) {
      Draw(p, fonts, t.label);
      Draw(p, t.line);
    }
    // A set clock or a new rate: a small triangle under the rows, as the SVG draws it.
    p.setPen(Qt::NoPen);
    p.setBrush(Colour(timeline::colours::FRAME));
    for (const timeline::ClockMark &m : l.clockMarks) {
      const QPointF tip[3] = {{m.x, m.y}, {m.x - 4, m.y + 9}, {m.x + 4, m.y + 9}};
      p.drawPolygon(tip, 3);
    }
  }

  for (size_t r = 0; r < d.rows.size(); ++r) {
    const timeline::RowBox &box = l.rows[r];
    const QRectF frame = Rect(box.frame);
    p.fillRect(frame, Colour(PLOT));
    p.setPen(Colour(GRID));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);
    if (box.named) Draw(p, fonts, box.name);
    if (d.rows[r].kind == RowKind::Spans)
      PaintSpans(p, fonts, stripes, box);
    else if (d.rows[r].kind == RowKind::Chart)
      PaintChart(p, fonts, box);
    else
      PaintMarks(p, fonts, box);
  }
  p.restore();
}

QImage TimelineImage(const timeline::Document &d, int width) {
  const timeline::TimelineLayout l = timeline::LayOut(d, width, timeline::Precision::Exact);
  QImage image(static_cast<int>(std::ceil(l.width)), static_cast<int>(std::ceil(l.height)),
               QImage::Format_RGB32);
  image.fill(Colour(BACKGROUND));
  QPainter p(&image);
  PaintTimeline(p, d, l);
  p.end();
  return image;
}

}  // namespace qtwin
