// QtPictures.cpp - conversion of the generated pictures into toolkit images.
#include "QtPictures.h"

#include <cmath>

#include "PanelLayout.h"

namespace qtwin {

QImage ImageOf(const Picture &picture) {
  if (picture.Empty()) return QImage();
  const QImage view(picture.rgba.data(), picture.width, picture.height, picture.width * 4,
                    QImage::Format_RGBA8888);
  return view.convertToFormat(QImage::Format_ARGB32);
}

QPixmap PanelPixmap(int picture, qreal devicePixelRatio) {
  // The icon is drawn from its shapes at the screen's own resolution; the lamps are a
  // pixel table and keep their pixels.
  if (picture != PIC_ICON) return QPixmap::fromImage(ImageOf(LampPicture(picture)));
  if (devicePixelRatio < 1.0) devicePixelRatio = 1.0;
  const int size = static_cast<int>(std::lround(32 * devicePixelRatio));
  QPixmap pixmap = QPixmap::fromImage(ImageOf(AppIcon(size)));
  pixmap.setDevicePixelRatio(size / 32.0);
  return pixmap;
}

QIcon AppQIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256})
    icon.addPixmap(QPixmap::fromImage(ImageOf(AppIcon(size))));
  return icon;
}

}  // namespace qtwin
