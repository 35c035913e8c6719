#include "engine/platform/web/web_page.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

#include <emscripten.h>
#include <spawn.h>

namespace {

// The functions below run in the page; `Module.drFlushData` is web/pre.js's.
// clang-format off
EM_JS(char*, dr_query_param, (const char* name), {
  const v = new URLSearchParams(window.location.search).get(UTF8ToString(name));
  if (v === null) return 0;
  const n = lengthBytesUTF8(v) + 1;
  const p = _malloc(n);
  stringToUTF8(v, p, n);
  return p;
});
EM_JS(void, dr_console_line, (const char* text, int length), {
  console.log(UTF8ToString(text, length));
});
EM_JS(void, dr_open_url, (const char* url), {
  window.open(UTF8ToString(url), "_blank", "noopener");
});
EM_JS(int, dr_online, (), {
  return navigator.onLine === false ? 0 : 1;
});
EM_JS(void, dr_vibrate, (int ms), {
  if (navigator.vibrate) navigator.vibrate(ms);
});
EM_JS(void, dr_flush_data, (), {
  Module.drFlushData();
});
// clang-format on

struct FileStamp {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type written;
  bool operator==(const FileStamp&) const = default;
};

std::map<std::string, FileStamp> Snapshot() {
  std::map<std::string, FileStamp> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(engine::Web::kDataDir, ec)) {
    FileStamp s;
    s.size = entry.is_regular_file(ec) ? entry.file_size(ec) : 0;
    s.written = entry.last_write_time(ec);
    files[entry.path().filename().string()] = s;
  }
  return files;
}

}  // namespace

namespace engine::Web {

std::string QueryParam(std::string_view name) {
  std::string key(name);
  char* value = dr_query_param(key.c_str());
  if (!value) return {};
  std::string out(value);
  std::free(value);
  return out;
}

void ConsoleLine(std::string_view line) {
  dr_console_line(line.data(), static_cast<int>(line.size()));
}

void OpenUrl(const std::string& url) { dr_open_url(url.c_str()); }

bool Online() { return dr_online() != 0; }

void Vibrate(int milliseconds) {
  if (milliseconds > 0) dr_vibrate(milliseconds);
}

void FlushData() { dr_flush_data(); }

void FlushDataIfChanged() {
  // Empty at first: whatever the start-up wrote is flushed after the first frame.
  static std::map<std::string, FileStamp> last;
  auto now = Snapshot();
  if (now == last) return;
  last = std::move(now);
  FlushData();
}

}  // namespace engine::Web

// A page cannot start programs. The desktop's link opener (xdg-open) is still linked in but
// never called here: the web entry point opens links with OpenUrl above. Should anything
// try, it fails the way a missing program does.
extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*,
                            const posix_spawnattr_t*, char* const[], char* const[]) {
  return ENOSYS;
}
