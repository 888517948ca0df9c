// AccessibleFace.h - the device's face for screen readers and desktop automation: the
// display as an element whose accessible value is the text it shows, and the lamps'
// states in words.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

#include "LampTrack.h"

namespace qtwin {

// An invisible element over the display: it paints nothing and takes no input; its
// accessible value is the display's text, and its name "Display: " and the text.
class DisplayAccess : public QWidget {
  Q_OBJECT

 public:
  explicit DisplayAccess(QWidget *parent);
  QString Text() const { return text_; }
  // Shows four digit bytes as text ("25.3", "LIGh", blanks for dark positions); tells the
  // accessibility clients when it changed.
  void SetDigits(const uint8_t digits[4]);

 private:
  QString text_;
};

// Registers the accessible interface of DisplayAccess; once per process.
void InstallAccessibleFace();

// A lamp's state in words: "lit", "dark" or "blinking".
const char *LampStateWord(chart::LampState state);

}  // namespace qtwin
