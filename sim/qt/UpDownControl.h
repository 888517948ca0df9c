// UpDownControl.h - an up-down control: two stacked arrow buttons and the arrow keys
// step an integer position inside a range, faster the longer an arrow is held; its buddy
// shows the position in a field the user can also type a value into.
#pragma once

#include <QLabel>
#include <QLineEdit>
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
  // From now on the buddy shows the position as a plain integer. The label keeps the
  // text; a field of the same place and look stands over it, for typing.
  void SetBuddy(QLabel *buddy);
  // The largest value typing may give; a typed value above the range's maximum widens
  // the range to this limit (0: the range's maximum, the default).
  void SetTypedLimit(int limit) { typedLimit_ = limit; }
  // The field over the buddy; null before SetBuddy.
  QLineEdit *Field() const { return field_; }
  // Called after every step the user makes that moves the position.
  void OnUserStep(std::function<void()> handler) { onUserStep_ = std::move(handler); }

  // One step up (+1) or down (-1), as a click of an arrow does.
  void Step(int direction);
  // The size of the step after `repeats` repeats of a held arrow: 1 for the first second,
  // then 5, then 25.
  static int StepSize(int repeats);

 protected:
  void resizeEvent(QResizeEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void StepBy(int delta);
  void ShowInBuddy();
  // The typed value, kept inside the range (widened up to the typed limit).
  void TakeTyped();

  QToolButton *up_;
  QToolButton *down_;
  QPointer<QLabel> buddy_;
  QLineEdit *field_ = nullptr;
  int min_ = 0, max_ = 100, pos_ = 0;
  int typedLimit_ = 0;
  int repeats_ = 0;  // of the arrow held now
  std::function<void()> onUserStep_;
};

}  // namespace qtwin
