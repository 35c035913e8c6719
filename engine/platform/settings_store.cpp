#include "engine/platform/settings_store.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

#include <sqlite3.h>

#include "engine/core/log.h"
#include "engine/platform/save_health.h"
#include "engine/platform/save_queue.h"

namespace engine {
namespace {

using Value = std::variant<int, float, std::string>;
// Changes by key: a new value, or nothing for a key deleted.
using Changes = std::map<std::string, std::optional<Value>, std::less<>>;

const char* KindOf(const Value& v) {
  switch (v.index()) {
    case 0:
      return "int";
    case 1:
      return "float";
    default:
      return "string";
  }
}

// An SQLite failure with its result code, so that damage can be told from a lock or a
// full disk.
class SqlError : public std::runtime_error {
 public:
  SqlError(int code, const std::string& what) : std::runtime_error(what), rc(code) {}
  int rc;
};

bool IsDamage(int rc) {
  const int primary = rc & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool IsBusy(int rc) {
  const int primary = rc & 0xFF;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

[[noreturn]] void Fail(sqlite3* db, int rc) {
  throw SqlError(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

struct Db {
  sqlite3* db = nullptr;
  ~Db() { Close(); }
  void Close() {
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }
  void Exec(const char* sql) {
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) Fail(db, sqlite3_extended_errcode(db));
  }
};

struct Stmt {
  sqlite3_stmt* s = nullptr;
  Stmt(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
      Fail(db, sqlite3_extended_errcode(db));
  }
  ~Stmt() { sqlite3_finalize(s); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
};

// "file:" URI of a path, for the read-only forms of opening.
std::string FileUri(const std::filesystem::path& file, const char* query) {
  static const char* hex = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : file.string()) {
    if (c == '%' || c == '?' || c == '#' || c <= ' ' || c >= 0x7F) {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 0xF];
    } else {
      uri += static_cast<char>(c);
    }
  }
  return uri + "?" + query;
}

// One stored row as a value, or nothing when the row is damaged (no key, an unknown kind,
// a value of the wrong type or out of range).
std::optional<std::pair<std::string, Value>> ReadRow(sqlite3_stmt* s) {
  if (sqlite3_column_type(s, 0) != SQLITE_TEXT || sqlite3_column_type(s, 1) != SQLITE_TEXT)
    return std::nullopt;
  std::string key(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                  static_cast<size_t>(sqlite3_column_bytes(s, 0)));
  std::string kind(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
  const int type = sqlite3_column_type(s, 2);
  if (kind == "int") {
    if (type != SQLITE_INTEGER) return std::nullopt;
    sqlite3_int64 v = sqlite3_column_int64(s, 2);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
      return std::nullopt;
    return std::pair{std::move(key), Value(static_cast<int>(v))};
  }
  if (kind == "float") {
    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return std::nullopt;
    double v = sqlite3_column_double(s, 2);
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return std::nullopt;
    return std::pair{std::move(key), Value(static_cast<float>(v))};
  }
  if (kind == "string") {
    if (type != SQLITE_TEXT) return std::nullopt;
    const unsigned char* t = sqlite3_column_text(s, 2);
    return std::pair{std::move(key),
                     Value(std::string(reinterpret_cast<const char*>(t),
                                       static_cast<size_t>(sqlite3_column_bytes(s, 2))))};
  }
  return std::nullopt;
}

}  // namespace

// Two sides. The game's thread owns the cache, the changes not yet handed over and the
// batches. The disk side (the connection, the changes handed over but not yet committed)
// belongs, once the store is open, to whoever runs the commits: the save queue's worker, or
// the game's thread when the store saves in place. The two share only atomics.
struct SettingsStore::Impl {
  SaveQueue* queue = nullptr;
  std::string name;  // for the log and SaveHealth
  std::filesystem::path storeFile;

  // The game's side.
  std::map<std::string, Value, std::less<>> cache;
  Changes dirty;
  int batchDepth = 0;
  bool saveWanted = false;

  // The disk side.
  Db db;
  std::unique_ptr<Stmt> upsert;
  std::unique_ptr<Stmt> remove;
  Changes pending;  // handed over, not yet committed (the disk refused them)

  // Between the two: changes saved while a commit is queued and not started join it, so
  // saves made faster than the disk commits never pile up.
  std::mutex handMutex;
  Changes handed;
  bool commitQueued = false;

  std::atomic<Mode> mode{Mode::Unavailable};
  std::atomic<int> inFlight{0};      // commits handed to the queue and not yet run
  std::atomic<bool> refused{false};  // `pending` holds changes the disk refused

  void CloseDb() {
    upsert.reset();
    remove.reset();
    db.Close();
  }

  // Opens the connection; `uri` null: read-write at `file`, created if missing.
  void Connect(const std::filesystem::path& file, const std::string* uri) {
    CloseDb();
    int flags = uri ? (SQLITE_OPEN_READONLY | SQLITE_OPEN_URI)
                    : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    int rc = sqlite3_open_v2(uri ? uri->c_str() : file.c_str(), &db.db, flags, nullptr);
    if (rc != SQLITE_OK) Fail(db.db, db.db ? sqlite3_extended_errcode(db.db) : rc);
    // A lock held by another process is waited for before it counts as busy.
    sqlite3_busy_timeout(db.db, 1000);
    if (!uri) {
      db.Exec("PRAGMA journal_mode=WAL");
      db.Exec("PRAGMA synchronous=FULL");
    }
  }

  void Check() {
    Stmt check(db.db, "PRAGMA quick_check");
    int rc = sqlite3_step(check.s);
    if (rc != SQLITE_ROW) Fail(db.db, sqlite3_extended_errcode(db.db));
    const unsigned char* answer = sqlite3_column_text(check.s, 0);
    if (!answer || std::string(reinterpret_cast<const char*>(answer)) != "ok")
      throw SqlError(SQLITE_CORRUPT, std::string("quick check: ") +
                                         (answer ? reinterpret_cast<const char*>(answer) : "?"));
  }

  void PrepareWrites() {
    db.Exec(
        "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, kind TEXT NOT NULL "
        "CHECK(kind IN ('int','float','string')), value NOT NULL)");
    upsert = std::make_unique<Stmt>(
        db.db, "INSERT OR REPLACE INTO settings(key, kind, value) VALUES(?1, ?2, ?3)");
    remove = std::make_unique<Stmt>(db.db, "DELETE FROM settings WHERE key = ?1");
  }

  // Reads every row into the cache; returns how many rows were damaged and skipped.
  int ReadAll() {
    cache.clear();
    {
      Stmt exists(db.db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='settings'");
      int rc = sqlite3_step(exists.s);
      if (rc == SQLITE_DONE) return 0;  // a read-only file that never held settings
      if (rc != SQLITE_ROW) Fail(db.db, sqlite3_extended_errcode(db.db));
    }
    Stmt all(db.db, "SELECT key, kind, value FROM settings");
    int rc, skipped = 0;
    while ((rc = sqlite3_step(all.s)) == SQLITE_ROW) {
      if (auto row = ReadRow(all.s))
        cache[row->first] = std::move(row->second);
      else
        ++skipped;
    }
    if (rc != SQLITE_DONE) Fail(db.db, sqlite3_extended_errcode(db.db));
    return skipped;
  }

  // The whole opening: read-write if it can, else read-only, else nothing.
  void Open(const std::filesystem::path& file) {
    name = file.filename().string();
    int skipped = 0;
    try {
      Connect(file, nullptr);
      Check();
      PrepareWrites();
      skipped = ReadAll();
      mode = Mode::ReadWrite;
    } catch (const SqlError& e) {
      CloseDb();
      if (IsDamage(e.rc)) {
        MoveAsideAndStartEmpty(file, e.what());
        return;
      }
      skipped = OpenReadOnly(file, e);
    }
    if (skipped > 0)
      Log::Warn("settings store ", file.string(), ": skipped ", skipped, " damaged row(s)");
  }

  int OpenReadOnly(const std::filesystem::path& file, const SqlError& why) {
    std::error_code ec;
    const bool existed = std::filesystem::exists(file, ec);
    // A read-only folder cannot hold SQLite's lock files; "immutable" reads without them.
    // It is not used for a lock held by another process, which may be writing.
    std::vector<std::string> uris{FileUri(file, "mode=ro")};
    if (!IsBusy(why.rc)) uris.push_back(FileUri(file, "mode=ro&immutable=1"));
    std::string last = why.what();
    for (const std::string& uri : uris) {
      if (!existed) break;
      try {
        Connect(file, &uri);
        int skipped = ReadAll();
        mode = Mode::ReadOnly;
        Log::Warn("settings store ", file.string(), " is not writable (", why.what(),
                  "); reading it as it is");
        SaveHealth::Report(name, false, why.what());
        return skipped;
      } catch (const SqlError& e) {
        CloseDb();
        last = e.what();
        if (IsDamage(e.rc)) break;
      }
    }
    cache.clear();
    mode = existed ? Mode::Unavailable : Mode::ReadOnly;
    if (existed)
      Log::Error("settings store ", file.string(), " cannot be read (", last,
                 "); playing from defaults and leaving the file as it is");
    SaveHealth::Report(name, false, last);
    return 0;
  }

  void MoveAsideAndStartEmpty(const std::filesystem::path& file, const std::string& why) {
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    std::filesystem::path aside = file;
    aside += ".damaged-" + std::to_string(stamp);
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    if (ec) {
      // Starting empty over the file would destroy what is left of it.
      cache.clear();
      mode = Mode::Unavailable;
      Log::Error("settings store ", file.string(), " is damaged (", why,
                 ") and cannot be moved aside (", ec.message(),
                 "); playing from defaults and leaving the file as it is");
      SaveHealth::Report(name, false, why);
      return;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
      std::filesystem::path side = file, sideAside = aside;
      side += suffix;
      sideAside += suffix;
      std::filesystem::rename(side, sideAside, ec);
    }
    Log::Error("settings store ", file.string(), " is damaged (", why, "); moved to ",
               aside.string(), " and starting empty");
    try {
      Connect(file, nullptr);
      PrepareWrites();
      cache.clear();
      mode = Mode::ReadWrite;
    } catch (const SqlError& e) {
      CloseDb();
      mode = Mode::ReadOnly;
      SaveHealth::Report(name, false, e.what());
    }
  }

  void Put(std::string_view key, Value value) {
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(std::string(key), Value{}).first;
    it->second = std::move(value);
    dirty[it->first] = it->second;
  }

  void Bind(sqlite3_stmt* s, const std::string& key, const std::optional<Value>& value) {
    sqlite3_reset(s);
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (!value) return;
    sqlite3_bind_text(s, 2, KindOf(*value), -1, SQLITE_STATIC);
    switch (value->index()) {
      case 0:
        sqlite3_bind_int64(s, 3, std::get<int>(*value));
        break;
      case 1:
        sqlite3_bind_double(s, 3, static_cast<double>(std::get<float>(*value)));
        break;
      default: {
        const std::string& str = std::get<std::string>(*value);
        sqlite3_bind_text(s, 3, str.data(), static_cast<int>(str.size()), SQLITE_TRANSIENT);
      }
    }
  }

  void Commit() {
    db.Exec("BEGIN IMMEDIATE");
    for (auto& [key, value] : pending) {
      sqlite3_stmt* s = value ? upsert->s : remove->s;
      Bind(s, key, value);
      if (sqlite3_step(s) != SQLITE_DONE) Fail(db.db, sqlite3_extended_errcode(db.db));
    }
    db.Exec("COMMIT");
  }

  // The disk side of a save: `changes` after every change handed over before them, all in
  // one transaction. False when the disk refused; they are kept for the next try.
  bool Write(Changes changes) {
    for (auto& [key, value] : changes) pending[key] = std::move(value);
    if (pending.empty()) return true;
    if (mode == Mode::Unavailable) {
      refused = true;
      return false;
    }
    try {
      if (mode == Mode::ReadOnly) {
        // The folder may be writable again (space freed, the lock released).
        Connect(storeFile, nullptr);
        PrepareWrites();
        mode = Mode::ReadWrite;
      }
      Commit();
      pending.clear();
      refused = false;
      SaveHealth::Report(name, true);
      return true;
    } catch (const SqlError& e) {
      // The next save reconnects and tries again, since after an I/O error SQLite's
      // connection may not recover by itself.
      if (db.db) sqlite3_exec(db.db, "ROLLBACK", nullptr, nullptr, nullptr);
      CloseDb();
      mode = Mode::ReadOnly;
      refused = true;
      SaveHealth::Report(name, false, e.what());
      return false;
    }
  }
};

SettingsStore::SettingsStore(std::filesystem::path file, SaveQueue* queue)
    : file_(std::move(file)), impl_(std::make_unique<Impl>()) {
  impl_->queue = queue;
  impl_->storeFile = file_;
  impl_->Open(file_);
}

SettingsStore::~SettingsStore() { Flush(); }

void SettingsStore::Flush() {
  if (impl_->queue) impl_->queue->Flush();
}

SettingsStore::Mode SettingsStore::mode() const { return impl_->mode; }
bool SettingsStore::HasUnsavedChanges() const {
  return !impl_->dirty.empty() || impl_->inFlight > 0 || impl_->refused;
}

int SettingsStore::GetInt(std::string_view key, int d) const {
  auto it = impl_->cache.find(key);
  if (it == impl_->cache.end()) return d;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : d;
}

float SettingsStore::GetFloat(std::string_view key, float d) const {
  auto it = impl_->cache.find(key);
  if (it == impl_->cache.end()) return d;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : d;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view d) const {
  auto it = impl_->cache.find(key);
  if (it == impl_->cache.end()) return std::string(d);
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(d);
}

void SettingsStore::SetInt(std::string_view key, int value) { impl_->Put(key, Value(value)); }
void SettingsStore::SetFloat(std::string_view key, float value) { impl_->Put(key, Value(value)); }
void SettingsStore::SetString(std::string_view key, std::string_view value) {
  impl_->Put(key, Value(std::string(value)));
}

bool SettingsStore::HasKey(std::string_view key) const { return impl_->cache.count(key) > 0; }

void SettingsStore::DeleteKey(std::string_view key) {
  auto it = impl_->cache.find(key);
  if (it == impl_->cache.end()) return;
  impl_->dirty[it->first] = std::nullopt;
  impl_->cache.erase(it);
}

void SettingsStore::DeleteAll() {
  for (auto& [k, v] : impl_->cache) impl_->dirty[k] = std::nullopt;
  impl_->cache.clear();
}

bool SettingsStore::Save() {
  Impl& m = *impl_;
  if (m.batchDepth > 0) {
    m.saveWanted = true;
    return true;
  }
  m.saveWanted = false;
  // Refused changes are tried again even when nothing new came.
  if (m.dirty.empty() && !m.refused) return true;
  Changes changes = std::move(m.dirty);
  m.dirty.clear();
  if (!m.queue) return m.Write(std::move(changes));
  {
    std::lock_guard lock(m.handMutex);
    for (auto& [key, value] : changes) m.handed[key] = std::move(value);
    if (m.commitQueued) return m.mode != Mode::Unavailable;
    m.commitQueued = true;
  }
  ++m.inFlight;
  m.queue->Post([&m] {
    Changes taken;
    {
      std::lock_guard lock(m.handMutex);
      taken = std::move(m.handed);
      m.handed.clear();
      m.commitQueued = false;
    }
    m.Write(std::move(taken));
    --m.inFlight;
  });
  return m.mode != Mode::Unavailable;
}

SettingsStore::Batch::Batch(SettingsStore& store) : store_(store) { ++store_.impl_->batchDepth; }

SettingsStore::Batch::~Batch() {
  Impl& m = *store_.impl_;
  if (--m.batchDepth == 0 && m.saveWanted) store_.Save();
}

SettingsStore& Prefs::Store() {
  if (!current_) {
    // No runtime opened one: an in-memory stand-in keeps callers safe.
    current_ = std::make_unique<SettingsStore>(":memory:");
  }
  return *current_;
}

void Prefs::Open(std::filesystem::path file, SaveQueue* queue) {
  // The old store finishes its saves before the new one reads the file.
  current_.reset();
  current_ = std::make_unique<SettingsStore>(std::move(file), queue);
}

void Prefs::Close() { current_.reset(); }

}  // namespace engine
