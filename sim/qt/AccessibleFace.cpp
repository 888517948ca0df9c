// AccessibleFace.cpp - the display's accessible element.
#include "AccessibleFace.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "DeviceFace.h"

namespace qtwin {
namespace {

// The cast in text() holds because Factory creates this interface only for a DisplayAccess;
// queries other than Value go to the base class.
class DisplayAccessible : public QAccessibleWidget {
 public:
  explicit DisplayAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return static_cast<const DisplayAccess *>(widget())->Text();
    return QAccessibleWidget::text(t);
  }
};

// Qt asks with a class name and takes null as "not mine", so other widgets keep their usual
// interfaces.
QAccessibleInterface *Factory(const QString &className, QObject *object) {
  if (className == QLatin1String("qtwin::DisplayAccess") && object != nullptr &&
      object->isWidgetType())
    return new DisplayAccessible(static_cast<QWidget *>(object));
  return nullptr;
}

}  // namespace

DisplayAccess::DisplayAccess(QWidget *parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(QStringLiteral("Display"));
}

void DisplayAccess::SetDigits(const uint8_t digits[4]) {
  QString t;
  for (int i = 0; i < 4; ++i) {
    const char c = face::CharOf(static_cast<uint8_t>(digits[i] & ~face::SEG_POINT));
    t += QLatin1Char(c == '~' ? '?' : c);
    if (digits[i] & face::SEG_POINT) t += QLatin1Char('.');
  }
  if (t == text_) return;
  text_ = t;
  // Clients that read names only (AT-SPI's readers) get the text in the name as well.
  setAccessibleName(QStringLiteral("Display: ") +
                    (t.trimmed().isEmpty() ? QStringLiteral("blank") : t));
  if (QAccessible::isActive()) {
    QAccessibleValueChangeEvent event(this, text_);
    QAccessible::updateAccessibility(&event);
  }
}

void InstallAccessibleFace() {
  // The static's initialiser runs once, so repeated calls don't register the factory again.
  static const bool installed = [] {
    QAccessible::installFactory(&Factory);
    return true;
  }();
  (void)installed;
}

const char *LampStateWord(chart::LampState state) {
  switch (state) {
    case chart::LAMP_LIT: return "lit";
    case chart::LAMP_DARK: return "dark";
    case chart::LAMP_BLINK_LIT:
    case chart::LAMP_BLINK_DARK: break;
  }
  return "blinking";
}

}  // namespace qtwin
