// FaceShot.cpp - drawing the device face into an image. The drawing is deterministic: the
// same face gives the same pixels, so pictures compare exactly.
#include "FaceShot.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <memory>

#include "CSegmentDisplay.h"
#include "DialogUnits.h"
#include "FaceText.h"
#include "LampPictures.h"
#include "PainterSurface.h"
#include "PanelLayout.h"
#include "QtPictures.h"
#include "SafeFiles.h"

namespace qtwin {
namespace {

using vovsim::FacePicture;

// The "Controller" group box of the panel holds the whole face.
constexpr int FACE_W = 176, FACE_H = 196;  // dialog units

std::unique_ptr<QGuiApplication> &App() {
  static std::unique_ptr<QGuiApplication> app;
  return app;
}

// Fonts need the toolkit's application object; the offscreen platform opens no window.
void EnsureApp() {
  if (App() || QGuiApplication::instance() != nullptr) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "vovsim";
  static char *argv[] = {name, nullptr};
  App() = std::make_unique<QGuiApplication>(argc, argv);
}

int LampIndexOf(int id) { return vhost::LampOfControl(id); }

// The face into *image; false with the reason when its font cannot be loaded.
bool RenderFace(const FacePicture &face, QImage *image, std::string *error) {
  const FaceText &text = FaceText::Get();
  if (!text.Error().empty()) {
    *error = text.Error();
    return false;
  }
  EnsureApp();
  *image = QImage(DluX(FACE_W), DluY(FACE_H), QImage::Format_ARGB32);
  image->fill(QColor(240, 240, 240));
  QPainter painter(image);

  // The group box: a frame below its caption.
  const QRect box = DluRect(0, 0, FACE_W, FACE_H).adjusted(0, 0, -1, -1);
  painter.setPen(QColor(160, 160, 160));
  painter.drawRect(box.adjusted(2, 6, -2, -2));
  const QRect caption(10, 0, 64, 13);
  painter.fillRect(caption, QColor(240, 240, 240));
  text.Draw(painter, caption.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, "Controller",
            qRgb(0, 0, 0));

  for (int i = 0; i < layout::PANEL.count; ++i) {
    const layout::Control &c = layout::PANEL.controls[i];
    if (c.x + c.w > FACE_W || c.y + c.h > FACE_H) continue;
    const QRect r = DluRect(c.x, c.y, c.w, c.h);
    switch (c.kind) {
      case layout::Kind::Lamp: {
        const int lamp = LampIndexOf(c.id);
        const QImage picture =
            ImageOf(LampPicture(lamp >= 0 ? face.lampPictures[lamp] : c.picture));
        painter.drawImage(r.x() + (r.width() - picture.width()) / 2,
                          r.y() + (r.height() - picture.height()) / 2, picture);
        break;
      }
      case layout::Kind::PushButton:
      case layout::Kind::DefaultButton:
        painter.fillRect(r.adjusted(0, 0, -1, -1), QColor(225, 225, 225));
        painter.setPen(QColor(112, 112, 112));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        text.Draw(painter, r, Qt::AlignCenter, c.text, qRgb(0, 0, 0));
        break;
      case layout::Kind::Text:
        text.Draw(painter, r, Qt::AlignLeft | Qt::AlignVCenter, c.text, qRgb(0, 0, 0));
        break;
      default: break;
    }
  }

  // The digits last, as the panel paints its display: antialiased strokes, round ends.
  if (face.display != nullptr) {
    painter.setRenderHint(QPainter::Antialiasing);
    PainterSurface surface(painter);
    face.display->Draw(surface);
  }
  painter.end();
  return true;
}

// A picture as a PNG file's bytes; false when it cannot be encoded.
bool Png(const QImage &image, std::string *png) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return false;
  *png = std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
  return true;
}

// The reference picture in the face's format; a null image (and the reason) when it cannot
// be read or has another size.
QImage Reference(const QImage &image, const std::string &reference, std::string *error) {
  QImage ref(QString::fromStdString(reference));
  if (ref.isNull()) {
    *error = "cannot read the picture " + reference;
    return {};
  }
  ref = ref.convertToFormat(QImage::Format_ARGB32);
  if (ref.size() != image.size()) {
    *error = reference + " is " + std::to_string(ref.width()) + " x " +
             std::to_string(ref.height()) + " pixels, the face " + std::to_string(image.width()) +
             " x " + std::to_string(image.height());
    return {};
  }
  return ref;
}

class RasterCamera final : public vovsim::FaceCamera {
 public:
  bool Save(const FacePicture &face, const std::string &path, std::string *error) override {
    QImage image;
    if (!RenderFace(face, &image, error)) return false;
    std::string png;
    if (!Png(image, &png)) {
      *error = "cannot encode the picture for " + path;
      return false;
    }
    return vovsim::WriteOutput(path, png, error);
  }

  long Compare(const FacePicture &face, const std::string &reference, std::string *error) override {
    QImage image;
    if (!RenderFace(face, &image, error)) return -1;
    const QImage ref = Reference(image, reference, error);
    if (ref.isNull()) return -1;
    long differing = 0;
    for (int y = 0; y < image.height(); ++y) {
      const auto *a = reinterpret_cast<const QRgb *>(image.constScanLine(y));
      const auto *b = reinterpret_cast<const QRgb *>(ref.constScanLine(y));
      for (int x = 0; x < image.width(); ++x) differing += a[x] != b[x];
    }
    return differing;
  }

  bool Draw(const FacePicture &face, std::string *png, std::string *error) override {
    QImage image;
    if (!RenderFace(face, &image, error)) return false;
    if (Png(image, png)) return true;
    *error = "cannot encode the picture";
    return false;
  }

  // The face faded to a third, with every pixel that differs from the reference in red.
  bool Difference(const FacePicture &face, const std::string &reference, std::string *referencePng,
                  std::string *differencePng, std::string *error) override {
    QImage image;
    if (!RenderFace(face, &image, error)) return false;
    const QImage ref = Reference(image, reference, error);
    if (ref.isNull()) return false;
    QImage marked(image.size(), QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
      const auto *a = reinterpret_cast<const QRgb *>(image.constScanLine(y));
      const auto *b = reinterpret_cast<const QRgb *>(ref.constScanLine(y));
      auto *out = reinterpret_cast<QRgb *>(marked.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        const int grey = 170 + qGray(a[x]) / 3;
        out[x] = a[x] != b[x] ? qRgb(230, 0, 0) : qRgb(grey, grey, grey);
      }
    }
    if (Png(ref, referencePng) && Png(marked, differencePng)) return true;
    *error = "cannot encode the pictures";
    return false;
  }
};

}  // namespace

vovsim::FaceCamera &FaceShots() {
  static RasterCamera camera;
  return camera;
}

void ShutdownFaceShots() { App().reset(); }

}  // namespace qtwin
