#pragma once
// The checks on the interface's texts: the string table gives every key in every language
// with the same places to fill, and the boss dialogues carry every language beside the
// game's own Chinese, so no screen falls back to another language.

#include <filesystem>

namespace engine {
class ContentProblems;
}

namespace content {

void CheckTexts(const std::filesystem::path& dir, engine::ContentProblems& problems);

}  // namespace content
