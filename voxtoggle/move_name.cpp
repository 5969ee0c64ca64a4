/*
 * Renames without overwriting, using renameat2 with RENAME_NOREPLACE. Where that flag is
 * unsupported it links, then unlinks; link also refuses an existing target.
 */
#include "voxtoggle/move_name.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace voxtoggle {

int MoveWithoutReplacing(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  const int error = errno;
  if (error == EINVAL || error == ENOSYS) return MoveByLinking(from, to);
  return error;
}

int MoveByLinking(const std::string& from, const std::string& to) {
  if (link(from.c_str(), to.c_str()) != 0) return errno;
  if (unlink(from.c_str()) == 0) return 0;
  const int error = errno;
  // The source is still there, so the new link is removed and the name is back as before.
  unlink(to.c_str());
  return error;
}

}  // namespace voxtoggle
