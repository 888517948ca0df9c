// TimelinePainter.h - a timeline document (SvgTimeline.h) drawn with QPainter from the same
// layout as its SVG: the chart window paints it and vovsim's PNG pictures are made with it.
#pragma once

#include <QImage>

#include "SvgTimeline.h"

class QPainter;

namespace qtwin {

// Paints `d` laid out `width` pixels wide at the painter's origin; the layout's height is
// what it covers.
void PaintTimeline(QPainter &painter, const timeline::Document &d, double width);
// Paints `d` as `layout` placed it (the layout of `d`, Precision::Exact for every point).
void PaintTimeline(QPainter &painter, const timeline::Document &d,
                   const timeline::TimelineLayout &layout);
// The document as an image `width` pixels wide and as high as its layout.
QImage TimelineImage(const timeline::Document &d, int width);

}  // namespace qtwin
