#pragma once
// Makes the disk fail under the settings store and the save file, for tests: an SQLite VFS
// shim (installed as the default VFS) and the atomic write's system calls. Every write the
// two make (SQLite's writes, syncs and truncations; the save file's open, write, fsync and
// rename) is numbered from 0, and the chosen ones fail as a full disk, an I/O error, a
// read-only file system or a lock would make them fail.

#include <climits>
#include <string>

namespace engine {

enum class WriteFault { DiskFull, IoError, ReadOnly, Locked };
const char* WriteFaultName(WriteFault fault);
// Every fault, for suites that run once per fault; and a fault's name as a test's name.
inline constexpr WriteFault kEveryWriteFault[] = {WriteFault::DiskFull, WriteFault::IoError,
                                                  WriteFault::ReadOnly, WriteFault::Locked};
std::string WriteFaultTestName(WriteFault fault);

class FaultInjection {
 public:
  // Installs the shim; one at a time. SQLite connections opened before are not affected.
  FaultInjection();
  ~FaultInjection();
  FaultInjection(const FaultInjection&) = delete;
  FaultInjection& operator=(const FaultInjection&) = delete;

  // Counts from 0 again, with no failures.
  void Restart();
  // Writes numbered first .. first + count - 1 fail with `fault`.
  void Fail(int first, WriteFault fault, int count = INT_MAX);
  // No more failures (the count of writes goes on).
  void Heal();
  int writes() const;    // writes tried so far
  int injected() const;  // of those, failed on purpose
};

}  // namespace engine
