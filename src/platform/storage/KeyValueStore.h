#pragma once
// The persistent key-value store of small player preferences: one store per
// process, kept in "<Paths::DataPath()>/prefs.json".
//
// - Values keep the type they were set with: reading a key with another type's
//   getter gives that getter's default (an integer key read with GetFloat gives
//   the default, not the integer). Setting a key with another type replaces the
//   value and its type.
// - Every change is written at once, atomically (temporary file, flush, rename),
//   so a crash leaves either the old or the new complete file. A failed write
//   is logged as an error naming the file and never throws (game steps call
//   the store); the change stays in memory for the run and the next
//   successful write carries it. A set (or Commit) that changes nothing the
//   file holds writes nothing: each write costs two syncs (file, directory).
// - The store follows Paths::DataPath(): when the data directory changes,
//   the next call reads the file of the new directory. With no data directory
//   set, the store lives in memory only.
// - A file that cannot be read or parsed is logged as an error, moved aside to
//   "prefs.json.corrupt" (".corrupt.1", ".corrupt.2", … when that name is
//   taken) and the store starts empty. When it cannot be moved aside, the store
//   keeps its changes in memory only rather than overwrite the file.
// All functions are safe to call from any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ph {

class KeyValueStore {
public:
    static bool HasKey(const std::string& key);

    static std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0);
    static void SetInt(const std::string& key, std::int32_t value);

    static float GetFloat(const std::string& key, float defaultValue = 0);
    static void SetFloat(const std::string& key, float value);

    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);

    // Removes a key (nothing happens when it is missing).
    static void DeleteKey(const std::string& key);
    // Removes every key; the file is rewritten empty.
    static void DeleteAll();

    // Several changes in one write of the file, all or none: each key with a
    // text is set to it, each key without one is removed, and with clearFirst
    // every other key goes too. Unlike the operations above, a write that
    // fails changes nothing, in memory either, and returns false (logged); so
    // does a store that must not write its file (one it could not move aside).
    // With no data directory the store lives in memory and the change is made.
    using Change = std::pair<std::string, std::optional<std::string>>;
    static bool Commit(const std::vector<Change>& changes, bool clearFirst = false);

    // The file the store reads and writes for the current data directory ("" when none).
    static std::string FilePath();
};

} // namespace ph
