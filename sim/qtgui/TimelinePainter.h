// TimelinePainter.h - a timeline document (SvgTimeline.h) drawn with QPainter, in the same
// layout as its SVG: the chart window paints it and vovsim's PNG pictures are made with it.
#pragma once

#include <QImage>

#include "SvgTimeline.h"

class QPainter;

namespace qtwin {

// Paints `d` laid out `width` pixels wide at the painter's origin; the layout's height is
// what it covers.
void PaintTimeline(QPainter &painter, const timeline::Document &d, double width);
// The document as an image `width` pixels wide and as high as its layout.
QImage TimelineImage(const timeline::Document &d, int width);

}  // namespace qtwin
