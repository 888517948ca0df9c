// FaceCamera.h - pictures of the device face for the screenshot step. The host of a run
// lends the step a camera that draws the face as the window draws it, with a toolkit's
// painter; a build without one lends none, and the step is reported unavailable.
#pragma once

#include <string>

#include "VirtualWidgets.h"

class CSegmentDisplay;

namespace vovsim {

struct FacePicture {
  const CSegmentDisplay *display = nullptr;
  int lampPictures[vhost::LAMP_COUNT] = {};  // picture 129..133 of each lamp, LAMP_CONTROLS order
};

class FaceCamera {
 public:
  virtual ~FaceCamera() = default;
  // Draws the face and writes it as a PNG file; false with the reason on failure.
  virtual bool Save(const FacePicture &face, const std::string &path, std::string *error) = 0;
  // The number of pixels in which the face differs from the picture in `reference`, or -1
  // with the reason when the two cannot be compared (unreadable file, another size).
  virtual long Compare(const FacePicture &face, const std::string &reference,
                       std::string *error) = 0;
  // The face as a PNG file's bytes; false with the reason.
  virtual bool Draw(const FacePicture &face, std::string *png, std::string *error) = 0;
  // The reference as PNG bytes, and the face with the pixels that differ from it marked;
  // false with the reason (unreadable file, another size).
  virtual bool Difference(const FacePicture &face, const std::string &reference,
                          std::string *referencePng, std::string *differencePng,
                          std::string *error) = 0;
};

}  // namespace vovsim
