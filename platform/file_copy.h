// Copying one open file's bytes and date into another, in the kernel where it can, and the
// identity questions a copy must ask first (is it a plain file, is it the same file).
#pragma once

#include "platform/file.h"

namespace ktb {

enum class CopyDataResult { kCopied, kReadError, kWriteError };

// Copies from both descriptors' current offsets to the end of in. A full target (no
// space, quota, file too large) is a write error.
CopyDataResult CopyFileData(const File& in, File& out);

// out's modification time becomes in's, to the nanosecond.
bool CopyModificationTime(const File& in, File& out);

// The open file is a regular file (not a directory, device or pipe).
bool IsRegularFile(const File& f);

// Both open files are one file (same device and inode).
bool SameOpenFile(const File& a, const File& b);

}  // namespace ktb
