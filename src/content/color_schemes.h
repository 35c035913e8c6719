#pragma once
// The stage colour schemes from content/color_schemes.json, each with its sky and the
// template of its landing-dust effect ("DustPoof <scheme>").

#include <filesystem>
#include <string>
#include <vector>

namespace content {

// Registers every scheme of the file (content/color_schemes.json by default) and its dust
// template; returns the names in file order. Throws engine::ContentError naming the file
// and path of a bad value or of a name given twice.
std::vector<std::string> LoadColorSchemes(const std::filesystem::path& file = {});
std::string DustPoofTemplateName(const std::string& scheme);

}  // namespace content
