/*
 * Replaces a file through a sibling temp file and reads one back under a size cap.
 * WriteFileAtomically takes one copy of the swappable system calls, runs open, write, fsync and
 * rename through it in that order, and tells SaveHealth how it ended. The swappable calls live in
 * atomics shared by the process, while close, unlink and the opening of the folder go straight to
 * the system.
 */
#include "engine/platform/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/platform/save_health.h"

namespace engine {
namespace {

int RealOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t RealWrite(int fd, const void* bytes, size_t size) { return ::write(fd, bytes, size); }
int RealFsync(int fd) { return ::fsync(fd); }
int RealRename(const char* from, const char* to) { return ::rename(from, to); }

// Each call on its own, so that a test may swap them while the save worker writes.
struct AtomicCalls {
  std::atomic<decltype(FileWriteCalls::open)> open{RealOpen};
  std::atomic<decltype(FileWriteCalls::write)> write{RealWrite};
  std::atomic<decltype(FileWriteCalls::fsync)> fsync{RealFsync};
  std::atomic<decltype(FileWriteCalls::rename)> rename{RealRename};
};
AtomicCalls g_installed;

// Each pointer is loaded separately, so a copy taken during SetFileWriteCalls can mix old and new
// calls.
FileWriteCalls Calls() {
  return {g_installed.open.load(), g_installed.write.load(), g_installed.fsync.load(),
          g_installed.rename.load()};
}

// write may take fewer bytes than asked: if 4 of 10 are accepted, the next call starts at p + 4
// with 6 left. Empty input succeeds without a call and leaves an empty file.
bool WriteAll(const FileWriteCalls& calls, int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = calls.write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// A name no other writer (another thread, another game on the same folder) is using.
std::filesystem::path TempNameFor(const std::filesystem::path& path) {
  // The counter separates calls within a process; the pid and salt separate processes.
  static std::atomic<unsigned> counter{0};
  static const unsigned salt = std::random_device{}();
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".tmp-%ld-%x-%u", static_cast<long>(::getpid()), salt,
                counter++);
  std::filesystem::path tmp = path;
  tmp += suffix;
  return tmp;
}

}  // namespace

FileWriteCalls RealFileWriteCalls() { return {RealOpen, RealWrite, RealFsync, RealRename}; }
void SetFileWriteCalls(const FileWriteCalls& calls) {
  g_installed.open = calls.open;
  g_installed.write = calls.write;
  g_installed.fsync = calls.fsync;
  g_installed.rename = calls.rename;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  const std::string name = path.filename().string();
  std::filesystem::path tmp = TempNameFor(path);
  const FileWriteCalls calls = Calls();
  // O_EXCL makes an existing temp name an error instead of writing into it.
  int fd = calls.open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    // SaveHealth says it once in the log, not at every retry.
    SaveHealth::Report(name, false, std::strerror(errno));
    return false;
  }
  bool ok = WriteAll(calls, fd, bytes) && calls.fsync(fd) == 0;
  // Saved before close and unlink can overwrite errno.
  int err = errno;
  // close stands first so that the descriptor is released even after a failed write.
  ok = (::close(fd) == 0) && ok;
  if (ok && calls.rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    SaveHealth::Report(name, false, std::strerror(err));
    return false;
  }
  std::filesystem::path dir =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  // The rename has already taken effect, so the outcome of this step does not change the result.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    calls.fsync(dfd);
    ::close(dfd);
  }
  SaveHealth::Report(name, true);
  return true;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, size_t maxBytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<unsigned long long>(st.st_size) > maxBytes) {
    ::close(fd);
    return std::nullopt;
  }
  std::string out;
  out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // The file may have grown since fstat, so the cap is checked again before each append.
    if (n < 0 || out.size() + static_cast<size_t>(n) > maxBytes) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

}  // namespace engine
