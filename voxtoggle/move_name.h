#pragma once

#include <string>

// Moving a file to a new name in the same folder without ever replacing
// whatever already bears that name.

namespace voxtoggle {

// Moves `from` to `to` with renameat2(RENAME_NOREPLACE); on a file system
// that does not know that flag (NFS, CIFS), by MoveByLinking. Returns 0, or
// the errno of the failure; nothing is replaced or lost then.
int MoveWithoutReplacing(const std::string& from, const std::string& to);

// Moves `from` to `to` by a hard link and an unlink of `from`. A link that
// cannot be made leaves everything as it was; a link whose source cannot be
// unlinked is taken back. Returns 0 or the errno of the failure.
int MoveByLinking(const std::string& from, const std::string& to);

}  // namespace voxtoggle
