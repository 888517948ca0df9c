// ScenarioTools.h - the window's scenario entries: "Record scenario...", "Stop
// recording...", "Play scenario..." in the context menu, each with its shortcut. The
// recording is kept in memory until it is saved or discarded.
#pragma once

#include <QAction>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <memory>
#include <string>
#include <vector>

class CBFSimDlg;

namespace play {
class ScenarioRecorder;
class DeviceClock;
class SeenWidgets;
}  // namespace play

namespace qtwin {

class PanelWindow;

class ScenarioTools : public QObject {
  Q_OBJECT

 public:
  ScenarioTools(PanelWindow &window, CBFSimDlg &panel);
  ~ScenarioTools() override;

  // The entries the context menu shows now.
  std::vector<QAction *> MenuActions() const;

  // ---- Recording ----
  void StartRecording();
  // Stops; the recording stays until it is saved or discarded.
  void StopRecording();
  // "Stop recording...": stops and asks where to save.
  void StopAndAskToSave();
  bool Recording() const;
  // A recording stopped, or still going, that has not been saved yet.
  bool HasRecording() const { return recorder_ != nullptr; }
  // Writes the recording (stopped first) to `path`, atomically; with `fresh` false the
  // configuration file as it stood when recording began is written beside it
  // (NAME.cfg) and named in its config:. False with the reason.
  bool SaveRecording(const QString &path, bool fresh, QString *error);
  void DiscardRecording();
  // The scenario as it would be saved now.
  std::string RecordingText(const std::string &config) const;

  // ---- Playing ----
  // Plays a scenario in a window of its own ("RidivaruVov --play FILE").
  void PlayInNewWindow(const QString &path);

 private:
  void ShowMode();
  void AskToSave();
  void AskToPlay();

  PanelWindow &window_;
  CBFSimDlg &panel_;
  QAction *record_, *stop_, *save_, *discard_, *play_;
  std::unique_ptr<play::SeenWidgets> seen_;
  std::unique_ptr<play::ScenarioRecorder> recorder_;
  // The configuration file's bytes when recording began, with a running device's EEPROM.
  std::string configAtStart_;
  bool hadConfig_ = false;
  QElapsedTimer clock_;
  std::unique_ptr<play::DeviceClock> deviceClock_;
};

}  // namespace qtwin
