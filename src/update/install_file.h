#pragma once

#include "common/atomic_file.h"

#include <QString>

namespace shutterhand {

// The destination as the updater writes to it: every doubled separator becomes a single one, so that a
// `dest` of "%WORKDIR%/data/" after a program folder ending in "/" names the folder "data" in it.
QString normalizedDestination(const QString& destination);

// Installs a downloaded file: its bytes are written to a new file beside the destination, which then
// replaces the destination in one step, so a failure at any point leaves the old file whole. The new file
// keeps the permissions of the file it replaces; a file that is new gets 0644, and the executable bit too
// when it is one of the programs ("shutterhand", "update", "shutterhand-tool"). With `expectedSha256` set
// (lower-case hexadecimal), a file whose bytes have another digest is not installed. Folders are not
// created.
FileResult CopyUpdateFile(const QString& source, const QString& destination, const QString& expectedSha256 = {});

}  // namespace shutterhand
