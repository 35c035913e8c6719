#pragma once
// The checks on the interface's string table: every key in every language, with the same
// places to fill, so no screen falls back to another language or loses a number.

#include <filesystem>

namespace engine {
class ContentProblems;
}

namespace content {

void CheckTexts(const std::filesystem::path& dir, engine::ContentProblems& problems);

}  // namespace content
