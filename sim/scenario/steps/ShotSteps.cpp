// ShotSteps.cpp - the screenshot step: the face drawn as the window draws it, saved into
// the shots folder or compared with a reference picture.
#include <filesystem>
#include <set>

#include "CBFSimDlg.h"
#include "FaceCamera.h"
#include "Scenario.h"
#include "ScenarioFields.h"
#include "StepRun.h"

namespace vovsim {

using namespace fields;

void ScreenshotStep::Parse(const StepArg &a) {
  const int l = a.line;
  if (!a.node.IsMap())
    throw LoadError{l, "screenshot: expected {save: NAME.png, compare-with: FILE}"};
  std::set<std::string> seen;
  for (auto it = a.node.begin(); it != a.node.end(); ++it) {
    const std::string key = KeyText(it->first, seen);
    const int kl = LineOf(it->second, l);
    const std::string s = Scalar(it->second, kl, key);
    if (key == "save") {
      if (s.size() < 5 || s.compare(s.size() - 4, 4, ".png") != 0 ||
          s.find('/') != std::string::npos || s[0] == '.')
        throw LoadError{kl, "save: `" + s + "` is not a file name ending in .png"};
      save = s;
    } else if (key == "compare-with") {
      compareWith = Resolve(a.dir, s);
      if (!IsReadableFile(compareWith))
        throw LoadError{kl, "compare-with: cannot read the picture " + compareWith};
    } else {
      throw LoadError{LineOf(it->first, kl),
                      "screenshot: unknown key `" + key + "` (save, compare-with)"};
    }
  }
  if (seen.empty()) throw LoadError{l, "screenshot: give save, compare-with or both"};
}

bool ScreenshotStep::Begin(StepRun &run) {
  FaceCamera *camera = run.Camera();
  if (camera == nullptr) {
    run.Unavailable();
    run.Note(run.Where() + ": screenshot unavailable: vovsim was built without QtGui\n");
    return true;
  }
  FacePicture face;
  face.display = &run.Panel().Display();
  for (int i = 0; i < vhost::LAMP_COUNT; ++i)
    face.lampPictures[i] = run.Widgets().Picture(vhost::LAMP_CONTROLS[i]);
  std::string error;
  if (!save.empty()) {
    if (run.ShotsDir().empty()) {
      run.Note(run.Where() + ": " + save + " not saved (no --shots DIR)\n");
    } else {
      std::error_code ec;
      std::filesystem::create_directories(run.ShotsDir(), ec);
      if (!camera->Save(face, run.ShotsDir() + "/" + save, &error)) {
        run.Fail(error);
        return true;
      }
    }
  }
  long differing = 0;
  if (!compareWith.empty()) differing = camera->Compare(face, compareWith, &error);
  // The host that keeps pictures (a report) gets the face, and for a failed comparison the
  // reference and the differences, before the step fails.
  if (run.KeepsPictures()) {
    std::string ignored;
    ShotPictures shot;
    shot.name = !save.empty() ? save : compareWith;
    shot.differing = differing;
    if (camera->Draw(face, &shot.face, &ignored)) {
      if (differing > 0)
        camera->Difference(face, compareWith, &shot.reference, &shot.difference, &ignored);
      run.KeepPictures(shot);
    }
  }
  if (differing < 0)
    run.Fail(error);
  else if (differing > 0)
    run.Fail("the face differs from " + compareWith + " in " + std::to_string(differing) +
             " pixel" + (differing > 1 ? "s" : ""));
  return true;
}

}  // namespace vovsim
