// StatusLine.cpp - the status line's text, beeper cue and menu button, placed by hand so
// that the line grows downwards with its text and never moves the panel above it.
#include "StatusLine.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace qtwin {
namespace {

constexpr int MARGIN = 4;  // around the text and between the parts
constexpr int BEEP_WIDTH = 34;

// Words wrap at their ends, and a path longer than the line anywhere in it.
QTextOption Wrapping() {
  QTextOption option(Qt::AlignLeft | Qt::AlignTop);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  return option;
}

// The height of `text` laid out at `width` in `font`.
int LaidOutHeight(const QString &text, const QFont &font, int width) {
  QTextDocument doc;
  doc.setDefaultFont(font);
  doc.setDocumentMargin(0);
  doc.setDefaultTextOption(Wrapping());
  doc.setPlainText(text);
  doc.setTextWidth(width);
  return static_cast<int>(std::ceil(doc.size().height()));
}

// A label whose text wraps as Wrapping() says.
class WrappedLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    QTextDocument doc;
    doc.setDefaultFont(font());
    doc.setDocumentMargin(0);
    doc.setDefaultTextOption(Wrapping());
    doc.setPlainText(text());
    doc.setTextWidth(width());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.palette.setColor(QPalette::Text, palette().color(QPalette::WindowText));
    doc.documentLayout()->draw(&p, context);
  }
};

}  // namespace

StatusLine::StatusLine(QWidget *parent, int width)
    : QWidget(parent),
      text_(new WrappedLabel(this)),
      beep_(new QLabel(this)),
      menu_(new QToolButton(this)) {
  setObjectName(QStringLiteral("statusArea"));
  text_->setObjectName(QStringLiteral("statusLine"));
  text_->setTextFormat(Qt::PlainText);
  text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  text_->setAccessibleName(QStringLiteral("Status"));
  beep_->setObjectName(QStringLiteral("beepCue"));
  beep_->setText(QStringLiteral("Beep"));
  beep_->setAlignment(Qt::AlignCenter);
  beep_->setAutoFillBackground(true);
  QPalette cue = beep_->palette();
  cue.setColor(QPalette::Window, QColor(247, 253, 15));  // the panel's yellow lamp
  cue.setColor(QPalette::WindowText, Qt::black);
  beep_->setPalette(cue);
  beep_->setToolTip(QStringLiteral("The device's beeper sounds"));
  beep_->setAccessibleName(QStringLiteral("Beeper"));
  beep_->hide();
  menu_->setObjectName(QStringLiteral("menuButton"));
  menu_->setText(QStringLiteral("Menu"));
  menu_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  menu_->setFocusPolicy(Qt::NoFocus);
  menu_->setToolTip(
      QStringLiteral("The panel's menu: the chart, recording and playing, the log, About "
                     "(also a right-click on the panel or the Menu key)"));
  connect(menu_, &QToolButton::clicked, this,
          [this] { emit MenuRequested(menu_->mapToGlobal(QPoint(0, menu_->height()))); });
  resize(width, NeededHeight());
  Arrange();
}

void StatusLine::SetText(const QString &text) {
  if (text_->text() == text) return;
  text_->setText(text);
  text_->setToolTip(text);
  Arrange();
  const int h = NeededHeight();
  if (h != lastHeight_) {
    lastHeight_ = h;
    emit HeightChanged();
  }
}

void StatusLine::ShowBeep(bool on) { beep_->setVisible(on); }

int StatusLine::NeededHeightFor(const QString &text) const {
  const int line = fontMetrics().height();
  const int buttonHeight = line + 2 * MARGIN;
  const int textWidth = width() - menu_->sizeHint().width() - BEEP_WIDTH - 4 * MARGIN;
  const int textHeight =
      text.isEmpty() ? line : std::max(line, LaidOutHeight(text, font(), textWidth));
  return std::max(buttonHeight, textHeight + 2 * MARGIN);
}

void StatusLine::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  Arrange();
}

// Text on the left, the beeper's cue and the menu button on the right of the first line.
void StatusLine::Arrange() {
  const int line = fontMetrics().height();
  const QSize button(menu_->sizeHint().width(), line + 2 * MARGIN - 2);
  menu_->setGeometry(width() - MARGIN - button.width(), 1, button.width(), button.height());
  beep_->setGeometry(menu_->x() - MARGIN - BEEP_WIDTH, 1, BEEP_WIDTH, button.height());
  const int textWidth = beep_->x() - 2 * MARGIN;
  text_->setGeometry(MARGIN, MARGIN, textWidth, std::max(line, height() - 2 * MARGIN));
}

}  // namespace qtwin
