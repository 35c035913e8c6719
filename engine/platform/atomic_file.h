#pragma once
// Writes a whole file so that a crash at any moment leaves either the old or the new
// content: temp file in the same folder, fsync, rename over the target, fsync the folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// False (with a log line) when the file could not be written; the old content stays.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);
// Whole content, or nothing when the file is missing or unreadable.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

}  // namespace engine
