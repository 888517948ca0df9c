// PanelStyle.cpp - the Fusion style with the device's check box gap and group frames.
#include "PanelStyle.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace qtwin {
namespace {

class PanelStyle : public QProxyStyle {
 public:
  PanelStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
  int pixelMetric(PixelMetric metric, const QStyleOption *option,
                  const QWidget *widget) const override {
    // 3 pixels between box and text, as the device's framework leaves.
    if (metric == PM_CheckBoxLabelSpacing) return 3;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
  // A group box is an etched frame over the window, tinting nothing inside it: the
  // display is drawn on the window beneath the "Controller" box and keeps its colours.
  void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override {
    if (element != PE_FrameGroupBox)
      return QProxyStyle::drawPrimitive(element, option, painter, widget);
    const QRect r = option->rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(option->palette.color(QPalette::Mid));
    painter->drawRect(r.adjusted(0, 0, -2, -2));
    painter->setPen(option->palette.color(QPalette::Light));
    painter->drawRect(r.adjusted(1, 1, -1, -1));
    painter->restore();
  }
};

}  // namespace

void UsePanelStyle() { QApplication::setStyle(new PanelStyle); }

}  // namespace qtwin
