// ScenarioTools.h - the window's scenario entries: "Record scenario...", "Stop
// recording...", "Play scenario..." in the context menu, each with its shortcut. The
// recording is kept in memory until it is saved or discarded.
#pragma once

#include <QAction>
#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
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

// The environment variable through which the window tells a player it starts where its
// window goes: "X,Y", the frame's top left corner in screen pixels.
constexpr char PLAY_PLACE_VARIABLE[] = "RIDIVARUVOV_PLAY_AT";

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
  // "Stop recording...": asks where to save; the recording goes on until it is saved,
  // and after Cancel.
  void StopAndAskToSave();
  bool Recording() const;
  // A recording stopped, or still going, that has not been saved yet.
  bool HasRecording() const { return recorder_ != nullptr; }
  // Writes the recording (stopped first) to `path`, atomically; with `fresh` false the
  // configuration file as it stood when recording began is written beside it (0600) and
  // named in its config:. That copy never replaces a file: it is NAME.cfg, or NAME-2.cfg,
  // NAME-3.cfg, ... where the name is taken (by any file, the window's own configuration
  // file or the scenario itself); *configName (when given) tells which. False with the
  // reason, nothing written.
  bool SaveRecording(const QString &path, bool fresh, QString *error,
                     QString *configName = nullptr);
  void DiscardRecording();
  // Before the window closes: a recording not saved yet is saved, discarded or kept (the
  // close cancelled) as the user answers. True when the window may close.
  bool MayClose();
  // Shows the recording's state and count of actions in the window.
  void ShowMode();
  // When the window closes without asking (a signal): a recording not saved is saved as
  // recording-DATE-TIME.yaml in the log folder, which stderr names.
  void KeepForLater();
  // The scenario as it would be saved now.
  std::string RecordingText(const std::string &config) const;

  // ---- Playing ----
  // Plays a scenario in a window of its own ("RidivaruVov --play FILE"), offset from the
  // panel so that both can be seen (PLAY_PLACE_VARIABLE tells the new window where).
  void PlayInNewWindow(const QString &path);
  // Where that window goes: the panel's place moved down and right, inside the screen.
  QPoint PlayWindowPlace() const;
  static constexpr int PLAY_WINDOW_OFFSET = 48;

 private:
  // The file dialog; true once the recording is saved.
  bool AskToSave();
  void SaveAsked();
  void AskToPlay();

  PanelWindow &window_;
  CBFSimDlg &panel_;
  QAction *record_, *stop_, *save_, *discard_, *play_;
  std::unique_ptr<play::SeenWidgets> seen_;
  std::unique_ptr<play::ScenarioRecorder> recorder_;
  // The configuration file's bytes when recording began, with a running device's EEPROM.
  std::string configAtStart_;
  bool hadConfig_ = false;
  bool modeShown_ = false;  // the window shows the recording's state
  QElapsedTimer clock_;
  std::unique_ptr<play::DeviceClock> deviceClock_;
};

}  // namespace qtwin
