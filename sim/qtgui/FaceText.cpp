// FaceText.cpp - the pictures' legends from one font file, laid out and rasterised by
// FreeType with a library of its own: the font's TrueType instructions at a fixed
// interpreter version, black and white glyphs, nothing taken from fontconfig or from
// FREETYPE_PROPERTIES.
#include "FaceText.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <QImage>
#include <QPainter>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "DialogUnits.h"

namespace qtwin {
namespace {

// Hinted by the font's own instructions (never the auto-hinter), for one-bit glyphs.
constexpr FT_Int32 LOAD_FLAGS = FT_LOAD_TARGET_MONO | FT_LOAD_NO_AUTOHINT | FT_LOAD_NO_BITMAP;
// The TrueType interpreter of FreeType 2.7 and later, named so that no setting elsewhere
// picks another.
constexpr FT_UInt INTERPRETER = TT_INTERPRETER_VERSION_40;

int Pixels(FT_Pos fixed26_6) { return static_cast<int>((fixed26_6 + 32) >> 6); }

// One glyph's pixels and where they go relative to the pen on the baseline.
struct Ink {
  QImage bits;  // one bit per pixel, index 1 inked
  int x = 0, top = 0;
};

class FreeTypeText final : public FaceText {
 public:
  FreeTypeText() { Load(); }
  ~FreeTypeText() override {
    if (face_ != nullptr) FT_Done_Face(face_);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }
  FreeTypeText(const FreeTypeText &) = delete;
  FreeTypeText &operator=(const FreeTypeText &) = delete;

  const std::string &Error() const override { return error_; }

  void Draw(QPainter &painter, const QRect &box, int flags, const char *text,
            QRgb colour) const override {
    if (face_ == nullptr) return;
    std::vector<Ink> inks;
    int width = 0;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      width = Lay(text, &inks);
    }
    int x = box.left();
    if ((flags & Qt::AlignRight) != 0)
      x = box.left() + box.width() - width;
    else if ((flags & Qt::AlignHCenter) != 0)
      x = box.left() + (box.width() - width) / 2;
    int baseline = box.top() + ascent_;
    if ((flags & Qt::AlignBottom) != 0)
      baseline = box.top() + box.height() - descent_;
    else if ((flags & Qt::AlignVCenter) != 0)
      baseline = box.top() + (box.height() - ascent_ - descent_) / 2 + ascent_;
    for (Ink &ink : inks) {
      ink.bits.setColorTable({qRgba(0, 0, 0, 0), colour | 0xFF000000u});
      painter.drawImage(x + ink.x, baseline - ink.top, ink.bits);
    }
  }

 private:
  void Load() {
    const char *path = FaceFontFile();
    FT_Error e = FT_Init_FreeType(&library_);
    if (e != 0) {
      library_ = nullptr;
      error_ = "cannot start FreeType (error " + std::to_string(e) + ")";
      return;
    }
    FT_UInt interpreter = INTERPRETER;
    FT_Property_Set(library_, "truetype", "interpreter-version", &interpreter);
    e = FT_New_Face(library_, path, 0, &face_);
    if (e == FT_Err_Cannot_Open_Resource) {
      error_ = std::string("cannot open the face's font ") + path + " (the package " +
               FaceFontPackage() + " installs it)";
    } else if (e != 0) {
      error_ =
          std::string(path) + " is not a font FreeType reads (error " + std::to_string(e) + ")";
    } else if ((e = FT_Set_Pixel_Sizes(face_, 0, FONT_PIXELS)) != 0) {
      error_ = std::string(path) + ": no " + std::to_string(FONT_PIXELS) + "-pixel size (error " +
               std::to_string(e) + ")";
    }
    if (!error_.empty()) {
      if (face_ != nullptr) FT_Done_Face(face_);
      face_ = nullptr;
      return;
    }
    ascent_ = Pixels(face_->size->metrics.ascender);
    descent_ = -Pixels(face_->size->metrics.descender);
  }

  // Renders each glyph of `text` at its pen position; returns the text's advance.
  int Lay(const char *text, std::vector<Ink> *inks) const {
    int pen = 0;
    FT_UInt previous = 0;
    for (const char *c = text; *c != '\0'; ++c) {
      const FT_UInt glyph = FT_Get_Char_Index(face_, static_cast<unsigned char>(*c));
      if (previous != 0 && glyph != 0 && FT_HAS_KERNING(face_)) {
        FT_Vector kern{};
        if (FT_Get_Kerning(face_, previous, glyph, FT_KERNING_DEFAULT, &kern) == 0)
          pen += Pixels(kern.x);
      }
      previous = glyph;
      if (FT_Load_Glyph(face_, glyph, LOAD_FLAGS) != 0) continue;
      FT_GlyphSlot slot = face_->glyph;
      if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0 && slot->bitmap.width > 0 &&
          slot->bitmap.rows > 0 && slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        const FT_Bitmap &b = slot->bitmap;
        Ink ink{QImage(static_cast<int>(b.width), static_cast<int>(b.rows), QImage::Format_Mono),
                pen + slot->bitmap_left, slot->bitmap_top};
        const size_t rowBytes = (b.width + 7) / 8;
        for (unsigned row = 0; row < b.rows; ++row) {
          const unsigned char *from =
              b.pitch >= 0 ? b.buffer + static_cast<ptrdiff_t>(row) * b.pitch
                           : b.buffer + static_cast<ptrdiff_t>(b.rows - 1 - row) * -b.pitch;
          std::memcpy(ink.bits.scanLine(static_cast<int>(row)), from, rowBytes);
        }
        inks->push_back(std::move(ink));
      }
      pen += Pixels(slot->advance.x);
    }
    return pen;
  }

  std::string error_;
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  int ascent_ = 0, descent_ = 0;
  mutable std::mutex mutex_;  // a face is used by one thread at a time
};

}  // namespace

const char *FaceFontFile() { return RIDIVARU_FACE_FONT; }
const char *FaceFontPackage() { return RIDIVARU_FACE_FONT_PACKAGE; }

const FaceText &FaceText::Get() {
  static const FreeTypeText text;
  return text;
}

}  // namespace qtwin
