/*
 * Provides the test voice, which records each Voice call as an escaped line in a file, and
 * OpenVoice, which picks it over speech-dispatcher when the environment names a file.
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include "voxrelay/voice.h"

namespace voxrelay {

namespace {

// Backslashes are doubled before line feeds become "\n", so a literal backslash-n in the text
// stays distinct from a line feed. Each call then stays on one line.
std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

class RecordingVoice final : public Voice {
 public:
  explicit RecordingVoice(std::FILE* file) : file_(file) {}
  ~RecordingVoice() override {
    Record("close");
    std::fclose(file_);
  }

  void Speak(std::string_view text) override {
    Record("cancel");
    Record("say " + Escaped(text));
  }

 private:
  // Each line reaches the file at once: the test reads it while we run.
  void Record(const std::string& line) {
    std::fputs((line + "\n").c_str(), file_);
    std::fflush(file_);
  }

  std::FILE* file_;
};

}  // namespace

std::unique_ptr<Voice> OpenRecordingVoice(const std::string& path) {
  // Appends, so earlier lines are kept. On glibc, "e" sets close-on-exec.
  std::FILE* file = std::fopen(path.c_str(), "ae");
  if (!file) return nullptr;
  return std::make_unique<RecordingVoice>(file);
}

std::unique_ptr<Voice> OpenVoice() {
  const char* record = std::getenv("COURTWISE_VOXRELAY_RECORD");
  // Once the variable is set and non-empty, failing to open the file gives no voice, not
  // speech-dispatcher.
  if (record && *record) return OpenRecordingVoice(record);
  return OpenDispatcherVoice();
}

}  // namespace voxrelay
