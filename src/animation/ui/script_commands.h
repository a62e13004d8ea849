#pragma once
// TScriptCommands: the main window's "&Load Script" and "&Run Script". Loading reads a script into
// the window's frame buffer; running asks for a prefix and a size in the "Animation Parameters"
// dialog, then renders one picture per frame on the window's view net and saves each as
// prefix + three-digit frame number + ".bmp", showing each picture in the window as it is made.
//
// The pictures go into the folder of the script that was loaded: a desktop program has no working
// folder the user chose. None of them may replace the map, the script or the overlay bitmap.

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "animation/path_frame.h"
#include "animation/script_runner.h"
#include "platform/dialogs.h"
#include "platform/status.h"
#include "render/view_net.h"

class QWidget;

namespace moravane {

class TScriptCommands {
 public:
  // What the commands need of the main window: the owner of their dialog, and how its client
  // area is sized and the new picture shown.
  struct TWindow {
    QWidget* Parent = nullptr;
    std::function<void(int width, int height)> SetClientSize;
    std::function<void()> ShowPicture;
  };

  // The view net and the dialogs must outlive the commands.
  TScriptCommands(TViewNet& viewNet, TDialogs& dialogs, TWindow window);

  // "&Load Script": the file chosen ("Animation Script|*.srp", it must exist) is read into frames.
  // False when the user cancelled; true otherwise: a script is loaded and may be run, also when
  // the file was empty, could not be read (an empty script, which the user is told) or stopped
  // at a line that is not five numbers (the frames up to it, told too).
  bool LoadScript1Click(TFrameBuffer& frames);
  // "&Run Script", up to the start of the drawing: a script of one frame is told "No valid script
  // loaded"; otherwise the "Animation Parameters" dialog. The run to make, or none when told or
  // cancelled.
  std::optional<TScriptRun> AskRun(const TFrameBuffer& frames);
  // Renders the frames as the run says on the view net with progress from the factory (its
  // Cancel stops the run after the pictures already saved; it may be the view net's own, which
  // the frames' drawing does not use meanwhile): the client area takes the pictures'
  // size, every picture is shown when it has been saved. The sky keeps one seed for the whole
  // run, so that the clouds stay put through a film. A failure is told; so is what the pictures
  // were drawn without, once per program run. An empty script renders nothing and changes
  // nothing.
  void Run(const TFrameBuffer& frames, const TScriptRun& run, TStatusFactory progress);

 private:
  // Where the pictures of a run go: the folder of the script loaded last.
  std::string PictureFolder() const;

  TViewNet& ViewNet_;
  TDialogs& Dialogs_;
  TWindow Window_;
  std::string ScriptFileName_;  // the script loaded last, as chosen
  std::set<std::string> Told_;  // what the pictures were drawn without, told so far
};

}  // namespace moravane
