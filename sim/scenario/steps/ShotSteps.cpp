// ShotSteps.cpp - the screenshot step: the face drawn as the window draws it, saved into
// the shots folder or compared with a reference picture, at once or as soon as the face
// has come to match it.
#include <filesystem>
#include <set>

#include "CBFSimDlg.h"
#include "FaceCamera.h"
#include "Scenario.h"
#include "ScenarioFields.h"
#include "StepRun.h"
#include "Values.h"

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
    } else if (key == "within") {
      within = Duration(it->second, kl, "within");
    } else {
      throw LoadError{LineOf(it->first, kl),
                      "screenshot: unknown key `" + key + "` (save, compare-with, within)"};
    }
  }
  if (seen.empty() || (seen.size() == 1 && seen.count("within")))
    throw LoadError{l, "screenshot: give save, compare-with or both"};
  if (within >= 0 && compareWith.empty())
    throw LoadError{l, "screenshot: within needs compare-with"};
}

namespace {

FacePicture FaceOf(StepRun &run) {
  FacePicture face;
  face.display = &run.Panel().Display();
  for (int i = 0; i < vhost::LAMP_COUNT; ++i)
    face.lampPictures[i] = run.Widgets().Picture(vhost::LAMP_CONTROLS[i]);
  return face;
}

// What the picture of a face depends on: its digits and its lamps' pictures.
std::string Signature(const FacePicture &face) {
  std::string s(reinterpret_cast<const char *>(face.display->Digits()),
                static_cast<size_t>(face.display->Count()));
  for (const int picture : face.lampPictures) s += static_cast<char>(picture);
  return s;
}

// Saves the face into the shots folder where the step names a file; false once it failed.
bool SaveShot(StepRun &run, FaceCamera &camera, const FacePicture &face, const std::string &save) {
  if (save.empty()) return true;
  if (run.ShotsDir().empty()) {
    run.Note(run.Where() + ": " + save + " not saved (no --shots DIR)\n");
    return true;
  }
  std::error_code ec;
  std::filesystem::create_directories(run.ShotsDir(), ec);
  std::string error;
  if (camera.Save(face, run.ShotsDir() + "/" + save, &error)) return true;
  run.Fail(error);
  return false;
}

std::string Differs(const std::string &reference, long differing) {
  return "the face differs from " + reference + " in " + std::to_string(differing) + " pixel" +
         (differing > 1 ? "s" : "");
}

// The host that keeps pictures (a report) gets the face, and for a failed comparison the
// reference and the differences, before the step fails.
void KeepShot(StepRun &run, FaceCamera &camera, const FacePicture &face, const std::string &save,
              const std::string &compareWith, long differing) {
  if (!run.KeepsPictures()) return;
  std::string ignored;
  ShotPictures shot;
  shot.name = !save.empty() ? save : compareWith;
  shot.differing = differing;
  if (!camera.Draw(face, &shot.face, &ignored)) return;
  if (differing > 0)
    camera.Difference(face, compareWith, &shot.reference, &shot.difference, &ignored);
  run.KeepPictures(shot);
}

}  // namespace

bool ScreenshotStep::Begin(StepRun &run) {
  FaceCamera *camera = run.Camera();
  if (camera == nullptr) {
    run.Unavailable();
    run.Note(run.Where() + ": screenshot unavailable: " + run.CameraMissing() + "\n");
    return true;
  }
  if (within >= 0) {
    compared.clear();
    differing = -1;
    return Poll(run);
  }
  const FacePicture face = FaceOf(run);
  if (!SaveShot(run, *camera, face, save)) return true;
  long d = 0;
  std::string error;
  if (!compareWith.empty()) d = camera->Compare(face, compareWith, &error);
  KeepShot(run, *camera, face, save, compareWith, d);
  if (d < 0)
    run.Fail(error);
  else if (d > 0)
    run.Fail(Differs(compareWith, d));
  return true;
}

// The face is compared again whenever it has changed: it is drawn only then, so a wait
// costs a picture per change of the digits or the lamps.
bool ScreenshotStep::Poll(StepRun &run) {
  FaceCamera *camera = run.Camera();
  if (camera == nullptr) return true;
  const FacePicture face = FaceOf(run);
  const std::string signature = Signature(face);
  if (signature != compared || differing < 0) {
    compared = signature;
    std::string error;
    differing = camera->Compare(face, compareWith, &error);
    if (differing < 0) {
      run.Fail(error);
      return true;
    }
  }
  const bool late = run.Elapsed() >= within;
  if (differing > 0 && !late) return false;
  if (!SaveShot(run, *camera, face, save)) return true;
  KeepShot(run, *camera, face, save, compareWith, differing);
  if (differing > 0) run.Fail(Differs(compareWith, differing) + " after " + FormatDuration(within));
  return true;
}

int64_t ScreenshotStep::Wake(const StepRun &run) const {
  return within >= 0 ? run.StepStart() + within : StepBase::Wake(run);
}

}  // namespace vovsim
