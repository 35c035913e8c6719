#include "engine/platform/settings_store.h"

#include <sqlite3.h>

#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <variant>

#include "engine/core/log.h"

namespace engine {
namespace {

using Value = std::variant<int, float, std::string>;

const char* KindOf(const Value& v) {
  switch (v.index()) {
    case 0: return "int";
    case 1: return "float";
    default: return "string";
  }
}

struct Db {
  sqlite3* db = nullptr;
  ~Db() { Close(); }
  void Close() {
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }
  void Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      std::string msg = err ? err : sqlite3_errmsg(db);
      sqlite3_free(err);
      throw std::runtime_error(msg);
    }
  }
};

struct Stmt {
  sqlite3_stmt* s = nullptr;
  Stmt(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  }
  ~Stmt() { sqlite3_finalize(s); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
};

}  // namespace

struct SettingsStore::Impl {
  Db db;
  std::map<std::string, Value, std::less<>> cache;
  std::map<std::string, std::optional<Value>, std::less<>> dirty;
  std::unique_ptr<Stmt> upsert;
  std::unique_ptr<Stmt> remove;

  void OpenOrThrow(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
      throw std::runtime_error(db.db ? sqlite3_errmsg(db.db) : "cannot open");
    sqlite3_busy_timeout(db.db, 2000);
    db.Exec("PRAGMA journal_mode=WAL");
    db.Exec("PRAGMA synchronous=FULL");
    {
      Stmt check(db.db, "PRAGMA quick_check");
      if (sqlite3_step(check.s) != SQLITE_ROW ||
          std::string(reinterpret_cast<const char*>(sqlite3_column_text(check.s, 0))) != "ok")
        throw std::runtime_error("integrity check failed");
    }
    db.Exec(
        "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, kind TEXT NOT NULL "
        "CHECK(kind IN ('int','float','string')), value NOT NULL)");
    Stmt all(db.db, "SELECT key, kind, value FROM settings");
    int rc;
    while ((rc = sqlite3_step(all.s)) == SQLITE_ROW) {
      std::string key(reinterpret_cast<const char*>(sqlite3_column_text(all.s, 0)));
      std::string kind(reinterpret_cast<const char*>(sqlite3_column_text(all.s, 1)));
      if (kind == "int") cache[key] = static_cast<int>(sqlite3_column_int64(all.s, 2));
      else if (kind == "float") cache[key] = static_cast<float>(sqlite3_column_double(all.s, 2));
      else {
        const unsigned char* t = sqlite3_column_text(all.s, 2);
        cache[key] = std::string(t ? reinterpret_cast<const char*>(t) : "",
                                 static_cast<size_t>(sqlite3_column_bytes(all.s, 2)));
      }
    }
    if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db.db));
    upsert = std::make_unique<Stmt>(db.db, "INSERT OR REPLACE INTO settings(key, kind, value) VALUES(?1, ?2, ?3)");
    remove = std::make_unique<Stmt>(db.db, "DELETE FROM settings WHERE key = ?1");
  }

  void Put(std::string_view key, Value value) {
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(std::string(key), Value{}).first;
    it->second = std::move(value);
    dirty[it->first] = it->second;
  }

  void Reset() {
    upsert.reset();
    remove.reset();
    db.Close();
    cache.clear();
    dirty.clear();
  }
};

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)), impl_(std::make_unique<Impl>()) {
  try {
    impl_->OpenOrThrow(file_);
    return;
  } catch (const std::exception& e) {
    impl_->Reset();
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch()).count();
    std::filesystem::path aside = file_;
    aside += ".damaged-" + std::to_string(stamp);
    std::error_code ec;
    std::filesystem::rename(file_, aside, ec);
    for (const char* suffix : {"-wal", "-shm"}) {
      std::filesystem::path side = file_;
      side += suffix;
      std::filesystem::path sideAside = aside;
      sideAside += suffix;
      std::filesystem::rename(side, sideAside, ec);
    }
    Log::Error("settings store ", file_.string(), " is unreadable (", e.what(), "); moved to ", aside.string(),
               " and starting empty");
  }
  try {
    impl_->OpenOrThrow(file_);
  } catch (const std::exception& e) {
    impl_->Reset();
    Log::Error("settings store ", file_.string(), " cannot be created (", e.what(), "); settings will not persist");
  }
}

SettingsStore::~SettingsStore() = default;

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
  if (m.dirty.empty()) return true;
  if (!m.db.db) return false;
  try {
    m.db.Exec("BEGIN IMMEDIATE");
    for (auto& [key, value] : m.dirty) {
      sqlite3_stmt* s = value ? m.upsert->s : m.remove->s;
      sqlite3_reset(s);
      sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      if (value) {
        sqlite3_bind_text(s, 2, KindOf(*value), -1, SQLITE_STATIC);
        switch (value->index()) {
          case 0: sqlite3_bind_int64(s, 3, std::get<int>(*value)); break;
          case 1: sqlite3_bind_double(s, 3, static_cast<double>(std::get<float>(*value))); break;
          default: {
            const std::string& str = std::get<std::string>(*value);
            sqlite3_bind_text(s, 3, str.data(), static_cast<int>(str.size()), SQLITE_TRANSIENT);
          }
        }
      }
      if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(m.db.db));
    }
    m.db.Exec("COMMIT");
    m.dirty.clear();
    return true;
  } catch (const std::exception& e) {
    sqlite3_exec(m.db.db, "ROLLBACK", nullptr, nullptr, nullptr);
    Log::Error("settings store save failed: ", e.what());
    return false;
  }
}

SettingsStore& Prefs::Store() {
  if (!current_) {
    // No runtime opened one: an in-memory stand-in keeps callers safe.
    current_ = std::make_unique<SettingsStore>(":memory:");
  }
  return *current_;
}

void Prefs::Open(std::filesystem::path file) { current_ = std::make_unique<SettingsStore>(std::move(file)); }

void Prefs::Close() { current_.reset(); }

}  // namespace engine
