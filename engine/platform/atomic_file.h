#pragma once
// Writes a whole file so that a crash at any moment leaves either the old or the new
// content: a temp file of its own in the same folder, fsync, rename over the target, fsync
// the folder. Two games on one data folder never share a temp file.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace engine {

// False (with a log line) when the file could not be written; the old content stays.
// Success and failure are reported to SaveHealth under the file's name.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);
// Whole content, or nothing when the file is missing, unreadable, not a regular file or
// larger than `maxBytes` (which is never read).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path,
                                         size_t maxBytes = size_t{64} << 20);

// The system calls under WriteFileAtomically, so that tests can make them fail the way a
// full disk or a read-only file system does (they set errno and return -1).
struct FileWriteCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*write)(int fd, const void* bytes, size_t size);
  int (*fsync)(int fd);
  int (*rename)(const char* from, const char* to);
};
FileWriteCalls RealFileWriteCalls();
void SetFileWriteCalls(const FileWriteCalls& calls);

}  // namespace engine
