/*
 * Takes an animation script from its file to saved pictures: LoadScript1Click fills the frames,
 * AskRun turns the dialog's answers into a run, and Run draws it on the window's own net and
 * reports what went wrong. They share ScriptFileName_, which decides the folder of the pictures
 * and is protected from being overwritten by them, so loading has to come first.
 */
#include "animation/ui/script_commands.h"

#include <filesystem>
#include <utility>

#include "animation/script_file.h"
#include "animation/ui/anim_params.h"
#include "platform/clock.h"
#include "platform/file_output.h"

namespace moravane {
namespace {

namespace fs = std::filesystem;

// Sets a value for the lifetime of the scope and puts the old one back.
template <typename T>
class TScopedValue {
 public:
  TScopedValue(T& target, T value) : Target_(target), Old_(std::exchange(target, std::move(value))) {}
  // Runs on an exception too, so the target never keeps the temporary value.
  ~TScopedValue() { Target_ = std::move(Old_); }
  // A copy would put the old value back a second time.
  TScopedValue(const TScopedValue&) = delete;
  TScopedValue& operator=(const TScopedValue&) = delete;

 private:
  T& Target_;
  T Old_;
};

}  // namespace

TScriptCommands::TScriptCommands(TViewNet& viewNet, TDialogs& dialogs, TWindow window)
    : ViewNet_(viewNet), Dialogs_(dialogs), Window_(std::move(window)) {}

std::string TScriptCommands::PictureFolder() const {
  const fs::path folder = fs::path(ScriptFileName_).parent_path();
  // A bare file name has no parent path: "fly.srp" gives ".", "films/fly.srp" gives "films".
  return folder.empty() ? std::string(".") : folder.string();
}

bool TScriptCommands::LoadScript1Click(TFrameBuffer& frames) {
  TFileDialogOptions open;
  open.Filter = "Animation Script|*.srp";
  open.MustExist = true;
  const std::optional<std::string> name = Dialogs_.OpenFile(open);
  if (!name) return false;
  // Stored before the file is read, so the picture folder follows the chosen name even when
  // reading fails.
  ScriptFileName_ = *name;
  const TResult<TScriptEnd> read = LoadScriptFile(*name, frames);
  if (!read)
    Dialogs_.Message(TMessageKind::Warning, read.Error().Message() + "\n\nThe script loaded is empty.");
  else if (const std::string warning = ScriptEndWarning(*name, read.Value(), frames); !warning.empty())
    Dialogs_.Message(TMessageKind::Warning, warning + ".");
  // True means that a file was chosen, not that it was read: the frames may have changed either
  // way.
  return true;
}

std::optional<TScriptRun> TScriptCommands::AskRun(const TFrameBuffer& frames) {
  // Only a single frame is refused here; a negative LastFrame passes and ends silently in Run.
  if (frames.LastFrame == 0) {
    Dialogs_.Message(TMessageKind::Error, "No valid script loaded");
    return std::nullopt;
  }
  TAnimParams dialog(Window_.Parent, Dialogs_, PictureFolder());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  TScriptRun run;
  run.Folder = PictureFolder();
  run.Prefix = dialog.Prefix();
  const TSize size = dialog.AnimationSize();
  run.Width = size.Width;
  run.Height = size.Height;
  return run;
}

void TScriptCommands::Run(const TFrameBuffer& frames, const TScriptRun& asked, TStatusFactory progress) {
  if (frames.LastFrame < 1) return;
  TScriptRun run = asked;
  run.Jobs = 1;  // on the window's own net, which then shows every picture
  run.Output.Inputs = ViewNet_.InputFiles();  // the map and its overlay bitmap
  // The pictures go into the script's own folder, so the script must be among the files they may
  // not replace.
  for (const TFileIdentity& id : IdentifyInputs({ScriptFileName_})) run.Output.Inputs.push_back(id);
  run.OnFrame = [this](int) {
    if (Window_.ShowPicture) Window_.ShowPicture();
  };
  if (Window_.SetClientSize) Window_.SetClientSize(run.Width, run.Height);

  // The run's progress window is the only one: the frames draw without a window of their own,
  // and its Cancel stops a frame as it is drawn.
  const TScopedValue<TStatusFactory> quiet(ViewNet_.StatusFactory, TStatusFactory{});
  // A seed already set is kept; otherwise one is taken from the clock for the whole run, so all
  // its pictures share it. The net gets its former setting back afterwards.
  const TScopedValue<std::optional<std::uint32_t>> seed(
      ViewNet_.SkySeed, ViewNet_.SkySeed ? ViewNet_.SkySeed : SeedFromTime(CurrentTimeOfDay()));
  const TRunReport report = RunScript(ViewNet_, frames, run, progress);

  std::string news;
  // Told_ outlives the run, so a warning shown once is not repeated by later runs.
  for (const std::string& warning : report.Warnings)
    if (Told_.insert(warning).second) news += (news.empty() ? "" : "\n") + warning;
  if (!news.empty()) Dialogs_.Message(TMessageKind::Warning, news);
  // Cancelling is the user's own choice and gets no message; other failures say how many pictures
  // were saved.
  if (!report.Outcome && !report.Outcome.Error().IsCancelled())
    Dialogs_.Message(TMessageKind::Error, report.Outcome.Error().Message() + "\n\n" +
                                              (report.Written == 1 ? std::string("1 picture was")
                                                                   : std::to_string(report.Written) + " pictures were") +
                                              " saved in " + run.Folder + ".");
}

}  // namespace moravane
