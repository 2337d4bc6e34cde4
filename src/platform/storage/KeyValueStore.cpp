#include "platform/storage/KeyValueStore.h"

#include "platform/base/Log.h"
#include "platform/storage/DataWrites.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>
#include <variant>
#include <vector>

namespace ph {

// File layout: one JSON object, each key mapped to a one-member object naming
// its type, e.g. {"GuildeFinishOrNot": {"int": 2}, "yMax": {"float": 120.5},
// "StartTime": {"string": "-8592549220854775808"}}. Floats that JSON cannot
// hold are written as the strings "nan", "inf" and "-inf".

namespace {

using Value = std::variant<std::int32_t, float, std::string>;

struct StoreState {
    std::mutex mutex;
    bool loaded = false;
    std::string directory; // data directory the values were read from
    bool persist = false; // false: memory only (no data directory, or a file we must not overwrite)
    std::map<std::string, Value> values;
    bool unsaved = false; // values holds a change the file lacks (its write failed)
};

StoreState& State() {
    static StoreState state;
    return state;
}

std::string PathIn(const std::string& directory) {
    return directory.empty() ? std::string() : directory + "/prefs.json";
}

// [SECTION] Reading and writing the file

nlohmann::json ToJson(const Value& value) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        return {{"int", *i}};
    }
    if (const auto* f = std::get_if<float>(&value)) {
        if (std::isnan(*f)) {
            return {{"float", "nan"}};
        }
        if (std::isinf(*f)) {
            return {{"float", *f > 0 ? "inf" : "-inf"}};
        }
        return {{"float", static_cast<double>(*f)}};
    }
    return {{"string", std::get<std::string>(value)}};
}

Value FromJson(const std::string& key, const nlohmann::json& entry) {
    auto fail = [&key](const std::string& what) -> Value {
        throw std::runtime_error("key '" + key + "': " + what);
    };
    if (!entry.is_object() || entry.size() != 1) {
        return fail("expected an object with one of \"int\", \"float\", \"string\"");
    }
    const std::string& type = entry.begin().key();
    const nlohmann::json& v = entry.begin().value();
    if (type == "int") {
        bool fits = v.is_number_unsigned() ? v.get<std::uint64_t>() <= INT32_MAX
                    : v.is_number_integer()
                        ? v.get<std::int64_t>() >= INT32_MIN && v.get<std::int64_t>() <= INT32_MAX
                        : false;
        if (!fits) {
            return fail("expected a 32-bit integer");
        }
        return static_cast<std::int32_t>(v.get<std::int64_t>());
    }
    if (type == "float") {
        if (v.is_number()) {
            return static_cast<float>(v.get<double>());
        }
        if (v == "nan") {
            return std::numeric_limits<float>::quiet_NaN();
        }
        if (v == "inf" || v == "-inf") {
            float inf = std::numeric_limits<float>::infinity();
            return v == "inf" ? inf : -inf;
        }
        return fail("expected a number");
    }
    if (type == "string") {
        if (!v.is_string()) {
            return fail("expected a string");
        }
        return v.get<std::string>();
    }
    return fail("unknown value type \"" + type + "\"");
}

std::map<std::string, Value> Parse(const std::string& text) {
    nlohmann::json doc = nlohmann::json::parse(text); // throws on malformed text
    if (!doc.is_object()) {
        throw std::runtime_error("expected a JSON object at the top level");
    }
    std::map<std::string, Value> values;
    for (const auto& [key, entry] : doc.items()) {
        values.emplace(key, FromJson(key, entry));
    }
    return values;
}

// Moves a bad file out of the way without overwriting an earlier one; returns
// the new name, or "" when it could not be moved.
std::string MoveAside(const std::string& path) {
    std::string target = path + ".corrupt";
    for (int n = 1; Files::Exists(target); ++n) {
        target = path + ".corrupt." + std::to_string(n);
    }
    return std::rename(path.c_str(), target.c_str()) == 0 ? target : std::string();
}

void Load(StoreState& s, std::vector<std::string>& errors) {
    s.loaded = true;
    s.directory = Paths::DataPath();
    s.values.clear();
    s.unsaved = false;
    s.persist = !s.directory.empty();
    std::string path = PathIn(s.directory);
    if (path.empty() || !Files::Exists(path)) {
        return;
    }
    try {
        s.values = Parse(Files::ReadAllText(path));
    } catch (const std::exception& e) {
        s.values.clear();
        std::string aside = MoveAside(path);
        if (aside.empty()) {
            s.persist = false;
            errors.push_back("preferences file " + path + " is unreadable or corrupt (" + e.what() +
                             ") and cannot be moved aside; starting empty, changes are kept "
                             "in memory only");
        } else {
            errors.push_back("preferences file " + path + " is unreadable or corrupt (" + e.what() +
                             "); kept as " + aside + ", starting empty");
        }
    }
}

// A write that cannot reach the disk is reported in `errors` (logged once the
// lock is released) and never thrown: the change stays in memory for the run
// and the next successful write carries it.
// True when the file holds the values (or there is no file to hold them).
// A failure is reported in `errors` with `consequence` after its reason.
bool Save(StoreState& s, std::vector<std::string>& errors,
          const char* consequence = "the change is kept in memory for this run") {
    if (!s.persist) {
        return s.directory.empty();
    }
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : s.values) {
        doc[key] = ToJson(value);
    }
    try {
        Files::WriteAllText(PathIn(s.directory), doc.dump(2) + "\n");
        s.unsaved = false;
        DataWrites::Notify();
        return true;
    } catch (const std::exception& e) {
        s.unsaved = true;
        errors.push_back(std::string("cannot save the preferences (") + e.what() + "); " +
                         consequence);
        return false;
    }
}

// Runs `f` on the store loaded for the current data directory. Load errors are
// logged after the lock is released, so a log capture may use the store.
template <class F> auto WithStore(F&& f) {
    // The store's operations are called from game steps: nothing escapes them.
    std::vector<std::string> errors;
    struct LogAfter {
        std::vector<std::string>& errors;
        ~LogAfter() {
            for (const std::string& e : errors) {
                Log::Error(e);
            }
        }
    } logAfter{errors};
    StoreState& s = State();
    std::lock_guard lock(s.mutex); // released before logAfter runs
    if (!s.loaded || s.directory != Paths::DataPath()) {
        Load(s, errors);
    }
    return f(s, errors);
}

template <class T> T Get(const std::string& key, const T& defaultValue) {
    return WithStore([&](StoreState& s, std::vector<std::string>&) {
        auto it = s.values.find(key);
        if (it == s.values.end()) {
            return defaultValue;
        }
        const T* value = std::get_if<T>(&it->second);
        return value ? *value : defaultValue;
    });
}

void Set(const std::string& key, Value value) {
    WithStore([&](StoreState& s, std::vector<std::string>& errors) {
        auto it = s.values.find(key);
        if (it != s.values.end() && it->second == value && !s.unsaved) {
            return; // the file holds it already: no write, no sync
        }
        s.values[key] = std::move(value);
        Save(s, errors);
    });
}

} // namespace

// [SECTION] Public operations

bool KeyValueStore::HasKey(const std::string& key) {
    return WithStore(
        [&](StoreState& s, std::vector<std::string>&) { return s.values.count(key) > 0; });
}

std::int32_t KeyValueStore::GetInt(const std::string& key, std::int32_t defaultValue) {
    return Get<std::int32_t>(key, defaultValue);
}

void KeyValueStore::SetInt(const std::string& key, std::int32_t value) {
    Set(key, value);
}

float KeyValueStore::GetFloat(const std::string& key, float defaultValue) {
    return Get<float>(key, defaultValue);
}

void KeyValueStore::SetFloat(const std::string& key, float value) {
    Set(key, value);
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& defaultValue) {
    return Get<std::string>(key, defaultValue);
}

void KeyValueStore::SetString(const std::string& key, const std::string& value) {
    Set(key, value);
}

void KeyValueStore::DeleteKey(const std::string& key) {
    WithStore([&](StoreState& s, std::vector<std::string>& errors) {
        if (s.values.erase(key) > 0) {
            Save(s, errors);
        }
    });
}

void KeyValueStore::DeleteAll() {
    WithStore([](StoreState& s, std::vector<std::string>& errors) {
        s.values.clear();
        Save(s, errors);
    });
}

bool KeyValueStore::Commit(const std::vector<Change>& changes, bool clearFirst) {
    return WithStore([&](StoreState& s, std::vector<std::string>& errors) {
        std::map<std::string, Value> before = s.values;
        if (clearFirst) {
            s.values.clear();
        }
        for (const auto& [key, text] : changes) {
            if (text) {
                s.values[key] = *text;
            } else {
                s.values.erase(key);
            }
        }
        if (s.values == before && !s.unsaved && s.persist) {
            return true; // the file holds it already: no write, no sync
        }
        std::size_t reported = errors.size();
        if (Save(s, errors, "nothing changed")) {
            return true;
        }
        s.values = std::move(before);
        if (errors.size() == reported) {
            errors.push_back("cannot save the preferences: " + PathIn(s.directory) +
                             " could not be read and must not be overwritten; nothing changed");
        }
        return false;
    });
}

std::string KeyValueStore::FilePath() {
    return PathIn(Paths::DataPath());
}

} // namespace ph
