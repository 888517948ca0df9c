// StatusLine.h - the line below the panel's dialog area: what the window has to say in
// whole sentences (problems with their remedy, recording, playing, results), a cue while
// the device's beeper sounds, and the button of the panel's menu.
#pragma once

#include <QLabel>
#include <QString>
#include <QToolButton>
#include <QWidget>

namespace qtwin {

class StatusLine : public QWidget {
  Q_OBJECT

 public:
  // Sits at the top of its space; as wide as `width` logical pixels.
  StatusLine(QWidget *parent, int width);

  // The text, one line per message, wrapped to the width; "" leaves one empty line.
  void SetText(const QString &text);
  QString Text() const { return text_->text(); }
  // Shows (true) or hides the beeper's cue.
  void ShowBeep(bool on);
  bool BeepShown() const { return beep_->isVisible(); }
  // The height the line needs for its text now, and for `text`.
  int NeededHeight() const { return NeededHeightFor(text_->text()); }
  int NeededHeightFor(const QString &text) const;
  QToolButton *MenuButton() const { return menu_; }

 signals:
  // The menu button was pressed: the panel's menu opens under it.
  void MenuRequested(const QPoint &globalPos);
  // The needed height changed.
  void HeightChanged();

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:
  void Arrange();

  QLabel *text_;
  QLabel *beep_;
  QToolButton *menu_;
  int lastHeight_ = 0;
};

}  // namespace qtwin
