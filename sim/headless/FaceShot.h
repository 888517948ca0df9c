// FaceShot.h - screenshots of the device face: the four digits as the panel's segment
// display draws them and the sixteen lamps with their legends, laid out as in the panel
// and painted with QtGui's raster painter into an image, without a window.
#pragma once

#include <string>

#include "VirtualWidgets.h"

class CSegmentDisplay;

namespace vovsim {

struct FacePicture {
  const CSegmentDisplay *display = nullptr;
  int lampPictures[vhost::LAMP_COUNT] = {};  // picture 129..133 of each lamp, LAMP_CONTROLS order
};

// False when vovsim was built without QtGui.
bool ScreenshotsAvailable();
// Draws the face and writes it as a PNG file; false with the reason on failure.
bool SaveFace(const FacePicture &face, const std::string &path, std::string *error);
// The number of pixels in which the face differs from the picture in `reference`, or -1
// with the reason when the two cannot be compared (unreadable file, another size).
long CompareFace(const FacePicture &face, const std::string &reference, std::string *error);
// Ends the toolkit's use before the process ends.
void ShutdownScreenshots();

}  // namespace vovsim
