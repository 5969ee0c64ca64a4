/*
 * Switches speech by renaming the server program within the tool's folder. ReadSpeechSwitch looks
 * only for openable regular files. Enable and Disable each move one name without replacing
 * anything, then read the folder again so the outcome reports what is really there. Every outcome
 * carries a message to show.
 */
#include "voxtoggle/speech_switch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/process/program_path.h"
#include "voxtoggle/move_name.h"

namespace voxtoggle {

namespace {

// O_NONBLOCK: a pipe that bears the server's name must not hang the tool.
bool IsReadableFile(const std::string& path) {
  // Opening the file rather than only calling stat makes an unreadable file count as absent.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  close(fd);
  return regular;
}

// EEXIST comes from the no-replace move when the target name is already taken.
std::string Reason(int error) {
  if (error == EEXIST) return "something else with that name is in the way";
  return std::strerror(error);
}

SwitchOutcome Failed(const std::string& reason) {
  return {false, {std::string(kRetryText) + "\n\n" + reason + ".", kErrorCaption}};
}

SwitchOutcome RenameFailed(const char* from, const char* to, int error) {
  return Failed(std::string(from) + " could not be renamed to " + to + ": " + Reason(error));
}

// The rename reported success; the folder is read again so that only what
// is really there is told.
SwitchOutcome Confirmed(const std::string& folder, SpeechSwitch wanted, const char* doneText) {
  // Reading again means a rename that reported success but left the wrong names still counts as
  // failed.
  if (ReadSpeechSwitch(folder) != wanted) {
    return Failed(std::string("after the rename, ") + kOnName + " and " + kOffName +
                  " are not as they should be");
  }
  return {true, {doneText, kDoneCaption}};
}

}  // namespace

std::optional<std::string> ToolFolder() {
  std::string folder = platform::RunningProgramFolder();
  if (folder.empty()) return std::nullopt;
  return folder;
}

SpeechSwitch ReadSpeechSwitch(const std::string& folder) {
  // On is checked first, so a folder holding both names counts as On.
  if (IsReadableFile(folder + kOnName)) return SpeechSwitch::On;
  if (IsReadableFile(folder + kOffName)) return SpeechSwitch::Off;
  return SpeechSwitch::Missing;
}

SwitchOutcome EnableSpeech(const std::string& folder) {
  // If "Voxrelay" already exists, the move fails with EEXIST and reports that something is in the
  // way.
  const int error = MoveWithoutReplacing(folder + kOffName, folder + kOnName);
  if (error != 0) return RenameFailed(kOffName, kOnName, error);
  return Confirmed(folder, SpeechSwitch::On, kEnabledText);
}

SwitchOutcome DisableSpeech(const std::string& folder) {
  const std::string onPath = folder + kOnName;
  const std::string offPath = folder + kOffName;
  // Without a server to rename, removing the old copy would leave none.
  if (!IsReadableFile(onPath)) return Failed(std::string(kOnName) + " is no longer there");
  // Only a readable regular "Voxrelay1" is removed. Anything else by that name stays and makes the
  // move below fail with EEXIST.
  if (IsReadableFile(offPath) && unlink(offPath.c_str()) != 0) {
    return Failed(std::string("the old ") + kOffName +
                  " could not be removed: " + std::strerror(errno));
  }
  // Here "Voxrelay1" was just removed or was absent, so the no-replace move fails only if a new
  // one appeared or something else bears the name.
  const int error = MoveWithoutReplacing(onPath, offPath);
  if (error != 0) return RenameFailed(kOnName, kOffName, error);
  return Confirmed(folder, SpeechSwitch::Off, kDisabledText);
}

}  // namespace voxtoggle
