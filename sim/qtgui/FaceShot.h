// FaceShot.h - screenshots of the device face: the four digits as the panel's segment
// display draws them and the sixteen lamps with their legends, laid out as in the panel
// and painted with QtGui's raster painter into an image, without a window.
#pragma once

#include "FaceCamera.h"

namespace qtwin {

// The camera of the runner's and the window's screenshot steps; makes the toolkit's
// application object (offscreen) on its first picture where the program has none.
vovsim::FaceCamera &FaceShots();
// Ends the toolkit's use before the process ends.
void ShutdownFaceShots();

}  // namespace qtwin
