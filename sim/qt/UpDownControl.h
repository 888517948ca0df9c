// UpDownControl.h - an up-down control: two stacked arrow buttons and the arrow keys
// step an integer position inside a range; a buddy label shows the position.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <functional>

namespace qtwin {

class UpDownControl : public QWidget {
  Q_OBJECT

 public:
  explicit UpDownControl(QWidget *parent = nullptr);

  // The range (min may exceed max: the up arrow then lowers the position); the position
  // is kept inside it.
  void SetRange(int min, int max);
  // Moves to pos, kept inside the range, without reporting it as the user's step.
  void SetPosition(int pos);
  int Position() const { return pos_; }
  int Minimum() const { return min_; }
  int Maximum() const { return max_; }
  // From now on the buddy shows the position as a plain integer.
  void SetBuddy(QLabel *buddy);
  // Called after every step the user makes that moves the position.
  void OnUserStep(std::function<void()> handler) { onUserStep_ = std::move(handler); }

  // One step up (+1) or down (-1), as a click of an arrow does.
  void Step(int direction);

 protected:
  void resizeEvent(QResizeEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;

 private:
  void ShowInBuddy();

  QToolButton *up_;
  QToolButton *down_;
  QPointer<QLabel> buddy_;
  int min_ = 0, max_ = 100, pos_ = 0;
  std::function<void()> onUserStep_;
};

}  // namespace qtwin
