// write_icons.cpp - build step: writes the application icon as PNG files into a
// freedesktop icon theme tree (<folder>/<n>x<n>/apps/RidivaruVov.png) for installing.
#include <QDir>
#include <QImage>
#include <cstdio>

#include "LampPictures.h"
#include "QtPictures.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <icon theme folder>\n", argv[0]);
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
    const QString file = folder + QStringLiteral("/RidivaruVov.png");
    if (!QDir().mkpath(folder) || !qtwin::ImageOf(AppIcon(size)).save(file, "PNG")) {
      std::fprintf(stderr, "write_icons: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
