// FaceText.h - the legends of the face's pictures, drawn from one font file named by path
// with FreeType alone: no font matching, and the font's own hinting in black and white
// whatever the desktop's font settings say, so that a build draws the same pixels on
// every machine.
#pragma once

#include <QRect>
#include <QRgb>
#include <string>

class QPainter;

namespace qtwin {

// The file the pictures' legends are drawn with, and the package that brings it.
const char *FaceFontFile();
const char *FaceFontPackage();

class FaceText {
 public:
  // The face's font at the dialog font's pixel size, loaded on the first use; never
  // null. Its Error() says why it cannot draw.
  static const FaceText &Get();
  virtual ~FaceText() = default;
  // Empty when the font is loaded, else the reason it is not.
  virtual const std::string &Error() const = 0;
  // Draws `text` (ASCII) in `colour` within `box`, aligned as the Qt::Alignment `flags`
  // say (left, right or centred across; top, bottom or centred down).
  virtual void Draw(QPainter &painter, const QRect &box, int flags, const char *text,
                    QRgb colour) const = 0;
};

}  // namespace qtwin
