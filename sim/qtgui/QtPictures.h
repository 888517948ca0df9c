// QtPictures.h - the panel's pictures (lamps 129..133, icon 128) as the toolkit's
// images, pixmaps and the window icon.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "LampPictures.h"

namespace qtwin {

// The picture as a 32-bit image with straight alpha; a null image for an empty one.
QImage ImageOf(const Picture &picture);
// Picture 129..133 (16 x 16, drawn pixel for pixel) or 128 (the icon at 32 x 32 logical
// pixels, rendered for the device pixel ratio); a null pixmap for any other id.
QPixmap PanelPixmap(int picture, qreal devicePixelRatio = 1.0);
// The application icon at the sizes desktops ask for.
QIcon AppQIcon();

}  // namespace qtwin
