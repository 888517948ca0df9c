// PanelStyle.cpp - the Fusion style with the device's check box gap and group frames.
#include "PanelStyle.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace qtwin {
namespace {

// The caption's text starts this far from the frame's left line, with a gap of
// kCaptionGap pixels either side where the top line is broken, as on the device's dialogs.
constexpr int CAPTION_INDENT = 6;
constexpr int CAPTION_GAP = 2;

class PanelStyle : public QProxyStyle {
 public:
  PanelStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
  int pixelMetric(PixelMetric metric, const QStyleOption *option,
                  const QWidget *widget) const override {
    // 3 pixels between box and text, as the device's framework leaves.
    if (metric == PM_CheckBoxLabelSpacing) return 3;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }

  // The caption sits on the frame's top line, clear of its left line.
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                       const QWidget *widget) const override {
    if (control == CC_GroupBox && sub == SC_GroupBoxLabel) {
      if (const auto *box = qstyleoption_cast<const QStyleOptionGroupBox *>(option)) {
        const int width = option->fontMetrics.horizontalAdvance(box->text);
        return QRect(option->rect.left() + CAPTION_INDENT + CAPTION_GAP, option->rect.top(), width,
                     option->fontMetrics.height());
      }
    }
    if (control == CC_GroupBox && sub == SC_GroupBoxFrame) {
      const int top = (option->fontMetrics.height() - 1) / 2;  // through the caption's middle
      return option->rect.adjusted(0, top, 0, 0);
    }
    return QProxyStyle::subControlRect(control, option, sub, widget);
  }

  // An etched frame whose top line runs through the middle of the caption and is broken
  // where the caption stands; nothing inside is tinted, so the display drawn on the window
  // beneath the "Controller" box keeps its colours.
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                          QPainter *painter, const QWidget *widget) const override {
    const auto *box = qstyleoption_cast<const QStyleOptionGroupBox *>(option);
    if (control != CC_GroupBox || box == nullptr)
      return QProxyStyle::drawComplexControl(control, option, painter, widget);
    const QRect frame = subControlRect(CC_GroupBox, option, SC_GroupBoxFrame, widget);
    const QRect label = subControlRect(CC_GroupBox, option, SC_GroupBoxLabel, widget);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(option->palette.color(QPalette::Mid));
    painter->drawRect(frame.adjusted(0, 0, -2, -2));
    painter->setPen(option->palette.color(QPalette::Light));
    painter->drawRect(frame.adjusted(1, 1, -1, -1));
    if (!box->text.isEmpty()) {
      painter->fillRect(label.adjusted(-CAPTION_GAP, 0, CAPTION_GAP, 0),
                        option->palette.color(QPalette::Window));
      painter->setPen(option->palette.color(QPalette::WindowText));
      painter->drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextHideMnemonic, box->text);
    }
    painter->restore();
  }
};

}  // namespace

void UsePanelStyle() { QApplication::setStyle(new PanelStyle); }

int GroupCaptionIndent() { return CAPTION_INDENT + CAPTION_GAP; }

}  // namespace qtwin
