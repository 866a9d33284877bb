#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace morvel {

// Called after pass number `pass` (from 1) has been written and flushed with
// `fill`, before the next pass and before the file is deleted.
using WipePassHook = std::function<void(int pass, std::uint8_t fill)>;

// Overwrites a regular file 2 x count times (negative count: twice), 0x3E and
// 0xC1 by turns, flushing each pass to disk, then deletes it. The file keeps
// its size and name until the delete. A symbolic link is only removed, never
// written through; other special files are only removed as well. A file with
// other hard links is only unlinked: its contents are the other names' too.
// Raises EFOpenError when the file cannot be opened (it then stays) and
// EWriteError when a pass fails (the file is deleted first). Returns whether
// the name is gone afterwards.
bool WipeFile(const std::string& fileName, int count, const WipePassHook& afterPass = {});

} // namespace morvel
