#pragma once
// The persistent settings store: typed ints, floats and strings under string keys.
// Backed by SQLite (settings.sqlite in the data folder); reads come from an in-memory
// cache, so a read always sees the last write; Set* changes the cache and the pending write
// set; Save() commits durably, in place or, given a save queue, on its worker (the caller
// only hands over a copy of the changes; commits run in the order of the saves).
// A typed read of a key stored with another kind returns the default.
//
// Only a damaged database (SQLite says corrupt or not a database, or the quick check fails)
// is moved aside, and the store starts empty. A database that is busy (another process), on
// a full disk or in a read-only folder is read as it is: play goes on with the old data, the
// changes stay in memory and every Save tries again (SaveHealth tells the player). A file
// that could not be read at all is never written over in that session. A damaged row is
// skipped, not the store.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class SaveQueue;

class SettingsStore {
 public:
  // Opens (or creates) the store at `file`, reading it whole on this thread. With a
  // `queue` (which must outlive the store) the commits run there.
  explicit SettingsStore(std::filesystem::path file, SaveQueue* queue = nullptr);
  // Waits for the store's commits to finish.
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();
  // Commits every change since the last save in one transaction; false if the disk
  // refused, in which case the changes stay pending for the next Save. On a save queue the
  // commit runs later (true: handed over) and SaveHealth says when the disk refuses.
  bool Save();
  // Returns once every save handed over has been committed or refused.
  void Flush();

  enum class Mode {
    ReadWrite,
    ReadOnly,     // read, but not writable now: saves are retried
    Unavailable,  // the file could not be read: it is never written over
  };
  Mode mode() const;
  // Changes that are in memory but not yet on disk (or still on their way).
  bool HasUnsavedChanges() const;

  // Several writes that belong together (a purchase: the coins and the skin): while a
  // batch is open Save only marks, and the outermost batch commits everything at once.
  class Batch {
   public:
    explicit Batch(SettingsStore& store);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    SettingsStore& store_;
  };

  const std::filesystem::path& file() const { return file_; }

 private:
  struct Impl;
  std::filesystem::path file_;
  std::unique_ptr<Impl> impl_;
};

// The store the game uses, in the data folder; opened by the runtime.
class Prefs {
 public:
  static SettingsStore& Store();
  static bool IsOpen() { return current_ != nullptr; }
  static void Open(std::filesystem::path file, SaveQueue* queue = nullptr);
  static void Close();

  static int GetInt(std::string_view key, int d = 0) { return Store().GetInt(key, d); }
  static float GetFloat(std::string_view key, float d = 0) { return Store().GetFloat(key, d); }
  static std::string GetString(std::string_view key, std::string_view d = {}) {
    return Store().GetString(key, d);
  }
  static void SetInt(std::string_view key, int v) { Store().SetInt(key, v); }
  static void SetFloat(std::string_view key, float v) { Store().SetFloat(key, v); }
  static void SetString(std::string_view key, std::string_view v) { Store().SetString(key, v); }
  static bool HasKey(std::string_view key) { return Store().HasKey(key); }
  static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
  static bool Save() { return Store().Save(); }
  // A batch on the game's store (see SettingsStore::Batch).
  class Batch : public SettingsStore::Batch {
   public:
    Batch() : SettingsStore::Batch(Store()) {}
  };

 private:
  static inline std::unique_ptr<SettingsStore> current_;
};

}  // namespace engine
