/*
 * Stands between SQLite or the atomic file writer and the real disk, so that a test can choose
 * which writes fail. Creating a FaultInjection registers a copy of the default VFS with its own
 * methods and swaps in replacement file calls; destroying it puts the real ones back. Both paths
 * ask NextWriteFails before passing a write on, so they share one numbering, kept in the global g.
 * A failing write never reaches the real call: it returns an SQLite code, or -1 with errno set.
 * Reads, locks and other calls pass straight through without being counted.
 */
#include "engine/testing/fault_injection.h"

#include <atomic>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>

#include <sqlite3.h>

#include "engine/platform/atomic_file.h"

namespace engine {
namespace {

// The counts and the chosen failures are atomic: the writes they judge may come from the
// save queue's worker while the test sets the next failure.
struct State {
  // The default VFS found at construction. It must be set before the shim is registered, since the
  // shim's methods forward to it.
  sqlite3_vfs* real = nullptr;
  sqlite3_vfs shim{};
  std::atomic<int> writes{0};
  std::atomic<int> injected{0};
  // With INT_MAX here no write number reaches the failing range, which is the healed state.
  std::atomic<int> first{INT_MAX};
  std::atomic<int> count{0};
  std::atomic<WriteFault> fault{WriteFault::IoError};
  bool installed = false;
};
State g;

// True when this write is one to fail.
bool NextWriteFails() {
  // Takes the number and advances the counter in one atomic step, so two threads never judge the
  // same write number. Failed writes use up a number too.
  const int n = g.writes++;
  const int first = g.first.load();
  // Subtracts instead of computing first + count, which would overflow with the default count of
  // INT_MAX. With first 3 and count 2, writes 3 and 4 give differences 0 and 1 and fail; write 5
  // gives 2 and passes.
  if (n < first || n - first >= g.count.load()) return false;
  ++g.injected;
  return true;
}

// Translates the current fault for SQLite's write and truncate methods. Errno is its counterpart
// for the file calls, so a new fault needs a case in both.
int SqliteCode() {
  switch (g.fault) {
    case WriteFault::DiskFull:
      return SQLITE_FULL;
    case WriteFault::IoError:
      return SQLITE_IOERR_WRITE;
    case WriteFault::ReadOnly:
      return SQLITE_READONLY;
    case WriteFault::Locked:
      return SQLITE_BUSY;
  }
  // Reached only if the fault holds a value outside the enum.
  return SQLITE_IOERR;
}

int Errno() {
  switch (g.fault) {
    case WriteFault::DiskFull:
      return ENOSPC;
    case WriteFault::IoError:
      return EIO;
    case WriteFault::ReadOnly:
      return EROFS;
    case WriteFault::Locked:
      return EAGAIN;
  }
  return EIO;
}

// A file of the shim: our methods first, the real VFS's file right after.
struct ShimFile {
  // Must stay the first member: SQLite sees the shim's file as a plain sqlite3_file, and the casts
  // between the two rely on both starting at the same address.
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

int Close(sqlite3_file* f) {
  // A real file without methods was never opened, so there is nothing to close and the result is
  // success.
  int rc = Real(f)->pMethods ? Real(f)->pMethods->xClose(Real(f)) : SQLITE_OK;
  return rc;
}
int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
  return Real(f)->pMethods->xRead(Real(f), p, n, at);
}
// A chosen write stops before the real file is touched, so none of its bytes land: the fault is a
// whole failed write, not a partial one.
int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
  if (NextWriteFails()) return SqliteCode();
  return Real(f)->pMethods->xWrite(Real(f), p, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  if (NextWriteFails()) return SqliteCode();
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
  // Only a full disk keeps its own code here; the other three faults are reported as a failed
  // fsync. SqliteCode is therefore not used for syncs.
  if (NextWriteFails()) return g.fault == WriteFault::DiskFull ? SQLITE_FULL : SQLITE_IOERR_FSYNC;
  return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) {
  return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) {
  return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
  return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}
int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
  return Real(f)->pMethods->xFetch(Real(f), at, n, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
  return Real(f)->pMethods->xUnfetch(Real(f), at, p);
}

// Memory-mapped reads bypass xRead but writes never bypass xWrite, so all writes are seen.
const sqlite3_io_methods kMethods = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  auto* shim = reinterpret_cast<ShimFile*>(f);
  // SQLite allocates szOsFile bytes per file, which the constructor sets to the ShimFile plus the
  // real VFS's size. The real file therefore begins just past the ShimFile in the same block and
  // needs no allocation or release of its own.
  shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
  // Zeroed so that pMethods reads as null if the real open fails without setting it; the check
  // after xOpen depends on that.
  std::memset(shim->real, 0, static_cast<size_t>(g.real->szOsFile));
  shim->base.pMethods = nullptr;
  int rc = g.real->xOpen(g.real, name, shim->real, flags, outFlags);
  // SQLite calls xClose even after a failed open if pMethods is set. Copying the real file's state
  // keeps that rule: the shim's Close runs exactly when the real file has methods to close.
  if (shim->real->pMethods) shim->base.pMethods = &kMethods;
  return rc;
}
// Here and in the methods below, the real VFS is handed its own pointer rather than the shim's, as
// it would be without the shim. Deletes are not numbered as writes.
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  return g.real->xDelete(g.real, name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
  return g.real->xAccess(g.real, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return g.real->xFullPathname(g.real, name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return g.real->xDlOpen(g.real, name); }
void DlError(sqlite3_vfs*, int n, char* out) { g.real->xDlError(g.real, n, out); }
void (*DlSym(sqlite3_vfs*, void* h, const char* sym))(void) {
  return g.real->xDlSym(g.real, h, sym);
}
void DlClose(sqlite3_vfs*, void* h) { g.real->xDlClose(g.real, h); }
int Randomness(sqlite3_vfs*, int n, char* out) { return g.real->xRandomness(g.real, n, out); }
int Sleep(sqlite3_vfs*, int us) { return g.real->xSleep(g.real, us); }
int CurrentTime(sqlite3_vfs*, double* out) { return g.real->xCurrentTime(g.real, out); }
int GetLastError(sqlite3_vfs*, int n, char* out) { return g.real->xGetLastError(g.real, n, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  return g.real->xCurrentTimeInt64(g.real, out);
}

// Stands in for open in the atomic write and draws from the same counter as the SQLite methods. A
// test that uses both therefore sees their writes interleaved in one sequence.
int FileOpen(const char* path, int flags, mode_t mode) {
  if (NextWriteFails()) {
    errno = Errno();
    return -1;
  }
  return RealFileWriteCalls().open(path, flags, mode);
}
ssize_t FileWrite(int fd, const void* bytes, size_t size) {
  if (NextWriteFails()) {
    errno = Errno();
    return -1;
  }
  return RealFileWriteCalls().write(fd, bytes, size);
}
int FileFsync(int fd) {
  if (NextWriteFails()) {
    // A lock is not reported from fsync: EAGAIN becomes EIO, while the other faults keep their
    // usual errno.
    errno = Errno() == EAGAIN ? EIO : Errno();
    return -1;
  }
  return RealFileWriteCalls().fsync(fd);
}
int FileRename(const char* from, const char* to) {
  if (NextWriteFails()) {
    errno = Errno();
    return -1;
  }
  return RealFileWriteCalls().rename(from, to);
}

}  // namespace

const char* WriteFaultName(WriteFault fault) {
  switch (fault) {
    case WriteFault::DiskFull:
      return "disk full";
    case WriteFault::IoError:
      return "I/O error";
    case WriteFault::ReadOnly:
      return "read-only file system";
    case WriteFault::Locked:
      return "locked";
  }
  return "?";
}

std::string WriteFaultTestName(WriteFault fault) {
  std::string name = WriteFaultName(fault);
  // Keeps letters and digits only, so "I/O error" becomes "IOerror" and "disk full" becomes
  // "diskfull". The cast is needed because isalnum is undefined for negative char values.
  std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
  return name;
}

FaultInjection::FaultInjection() {
  assert(!g.installed && "one fault injection at a time");
  // The VFS list must be set up before the default can be looked up.
  sqlite3_initialize();
  g.writes = 0;
  g.injected = 0;
  g.first = INT_MAX;
  g.count = 0;
  g.fault = WriteFault::IoError;
  g.real = sqlite3_vfs_find(nullptr);
  // Starts from a full copy so that fields not replaced below, such as the longest path length,
  // match the real VFS.
  g.shim = *g.real;
  g.shim.iVersion = 3;
  // Room for both file structures in one block, as Open lays them out.
  g.shim.szOsFile = static_cast<int>(sizeof(ShimFile)) + g.real->szOsFile;
  g.shim.zName = "dr-fault-injection";
  g.shim.pNext = nullptr;
  g.shim.xOpen = Open;
  g.shim.xDelete = Delete;
  g.shim.xAccess = Access;
  g.shim.xFullPathname = FullPathname;
  g.shim.xDlOpen = DlOpen;
  g.shim.xDlError = DlError;
  g.shim.xDlSym = DlSym;
  g.shim.xDlClose = DlClose;
  g.shim.xRandomness = Randomness;
  g.shim.xSleep = Sleep;
  g.shim.xCurrentTime = CurrentTime;
  g.shim.xGetLastError = GetLastError;
  g.shim.xCurrentTimeInt64 = CurrentTimeInt64;
  g.shim.xSetSystemCall = nullptr;
  g.shim.xGetSystemCall = nullptr;
  g.shim.xNextSystemCall = nullptr;
  // The 1 makes the shim the default, so connections that name no VFS go through it. The structure
  // must be complete by now, and it must outlive its registration, which is why it sits in a
  // global.
  sqlite3_vfs_register(&g.shim, 1);
  SetFileWriteCalls({FileOpen, FileWrite, FileFsync, FileRename});
  g.installed = true;
}

FaultInjection::~FaultInjection() {
  SetFileWriteCalls(RealFileWriteCalls());
  sqlite3_vfs_unregister(&g.shim);
  // Registering the real VFS again with 1 makes it the default once more.
  sqlite3_vfs_register(g.real, 1);
  g.installed = false;
}

void FaultInjection::Fail(int first, WriteFault fault, int count) {
  // The first write to fail last: until then nothing fails.
  g.fault = fault;
  g.count = count;
  // Storing this last arms the failures after the fault and count are in place. Numbers are
  // absolute since the last restart, so failing the next write means passing writes() as first.
  g.first = first;
}

void FaultInjection::Restart() {
  g.writes = 0;
  g.injected = 0;
  Heal();
}

void FaultInjection::Heal() {
  g.first = INT_MAX;
  g.count = 0;
}

int FaultInjection::writes() const { return g.writes; }
int FaultInjection::injected() const { return g.injected; }

}  // namespace engine
