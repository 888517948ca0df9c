// DialogForm.h - builds a dialog's controls from its layout in dialog units: one real
// widget per control at its converted position and size, found again by its id.
#pragma once

#include <QDialog>
#include <QLocale>
#include <QPixmap>
#include <QWidget>
#include <map>
#include <vector>

#include "PanelLayout.h"

namespace qtwin {

class DialogForm {
 public:
  struct Item {
    const layout::Control *control;
    QWidget *widget;
  };

  // Creates every control of `layout` as a child of `dialog` (group boxes at the back),
  // sets the dialog font, the caption and the fixed size. Push buttons never take the
  // Enter key for themselves: it goes to the default button.
  void Build(QDialog &dialog, const layout::Dialog &layout);

  // The widget of control `id`; null for an id the layout does not have.
  QWidget *Widget(int id) const;
  template <class T>
  T *As(int id) const {
    return qobject_cast<T *>(Widget(id));
  }
  // The kind of control `id`; Kind::Text for an id the layout does not have.
  layout::Kind KindOf(int id) const;
  const std::vector<Item> &Items() const { return items_; }

  // Picture 128..133 as loaded for this dialog.
  QPixmap PictureOf(int picture) const;

 private:
  QWidget *Make(QDialog &dialog, const layout::Control &c);

  std::vector<Item> items_;
  std::map<int, size_t> byId_;
  std::map<int, QPixmap> pictures_;
};

// The dialog font: a face with the widths of the device's dialog font where one is
// installed, else the desktop's sans-serif face, at the em height of an 8-point font at
// 96 dpi.
QFont DialogFont();

// The locale the C library runs with for dates and times (LC_TIME), as the toolkit's
// locale; the pickers are built with it.
QLocale ProcessLocale();
// The locale's short date with a four-digit year, and its time of day in hours and
// minutes.
QString ShortDateFormat(const QLocale &locale);
QString TimeFormat(const QLocale &locale);

}  // namespace qtwin
