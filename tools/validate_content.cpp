// Checks the game's content folder against every rule the game expects of it and prints
// every problem, with its file and JSON path. Exit 0 when the content is sound, 1 when it
// is not, 2 on a bad command line.
//   validate_content [CONTENT_DIR]     (default: the build's content folder)

#include <cstdio>
#include <string>

#include "engine/platform/content.h"

#include "src/content/content_validator.h"

int main(int argc, char** argv) {
  if (argc > 2 ||
      (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))) {
    std::fputs("usage: validate_content [CONTENT_DIR]\n", argc > 2 ? stderr : stdout);
    return argc > 2 ? 2 : 0;
  }
  const std::filesystem::path dir =
      argc == 2 ? std::filesystem::path(argv[1]) : engine::Content::Dir();
  std::vector<std::string> problems;
  try {
    problems = content::ValidateContent(dir);
  } catch (const engine::ContentError& e) {
    problems.push_back(e.what());  // one the checks did not collect; still a fault of the content
  }
  for (const std::string& p : problems) std::printf("%s\n", p.c_str());
  if (problems.empty()) {
    std::printf("%s: the content is sound\n", dir.string().c_str());
    return 0;
  }
  std::fprintf(stderr, "%zu problem%s in %s\n", problems.size(), problems.size() == 1 ? "" : "s",
               dir.string().c_str());
  return 1;
}
