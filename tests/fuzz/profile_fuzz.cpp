// "config.dat" as the game and the configuration tool read it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "courtwisecfg/profile_form.h"
#include "profile/profile.h"
#include "tests/fuzz/scratch_folder.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = fuzz_support::ScratchFolder();
  const std::string path = folder + profile::kFileName;
  fuzz_support::WriteFile(path, data, size);
  const std::string text(reinterpret_cast<const char*>(data), size);
  const bool readable = size <= profile::kReadLimit;

  // Each reader either refuses the file or gives what its rule makes of the text.
  const auto names = profile::ReadNames(path);
  Require(names.has_value() == readable);
  if (names) Require(names->first == profile::SplitNames(text).first);
  const auto login = profile::ReadLogin(path);
  Require(login.has_value() == readable);
  if (login) Require(*login == profile::SplitLogin(text));
  const auto fields = profile::ReadFields(path);
  Require(fields.has_value() == (readable && size > 0));
  if (fields) Require(*fields == profile::SplitFields(text));

  // The configuration tool never shows more than the file holds.
  const cfg::Boxes boxes = cfg::FillBoxes(folder);
  Require(boxes.firstName.size() + boxes.lastName.size() + boxes.email.size() +
              boxes.login.size() <=
          size);
  return 0;
}
