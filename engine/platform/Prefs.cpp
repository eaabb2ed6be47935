/*
 * Keeps integers and texts in two maps per context and mirrors them in one JSON file in the data
 * folder. Each access by key first makes sure the file has been loaded, then works on the maps; a
 * change rewrites the whole file at once. The two maps are separate, so one key may hold both an
 * integer and a text.
 */
#include "engine/platform/Prefs.h"

#include <cstdint>
#include <limits>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Device.h"

namespace engine::Prefs {
namespace {

// The preferences of a context, as read from its data folder.
struct Store {
    bool loaded = false;
    std::map<std::string, int> ints;
    std::map<std::string, std::string> strings;
};

Store& S() { return Context::Current().Get<Store>(); }

// Expects a JSON integer. Unsigned values are compared as such, because 18446744073709551615 read
// as a signed 64-bit number would typically turn into -1 and pass.
bool FitsInt(const nlohmann::json& v) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= std::numeric_limits<int>::max();
    const std::int64_t n = v.get<std::int64_t>();
    return n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
}

void Load() {
    Store& s = S();
    if (s.loaded) return;
    // Set before reading, so a missing or broken file is not tried again on every access.
    s.loaded = true;
    s.ints.clear();
    s.strings.clear();
    std::string path = FilePath();
    if (!FileExists(path)) return;
    auto text = ReadWholeFile(path);
    bool good = false;
    if (text) {
        auto json = nlohmann::json::parse(text.Value(), nullptr, false);
        if (!json.is_discarded() && json.is_object()) {
            good = true;
            nlohmann::json ints = json.value("int", nlohmann::json::object());
            nlohmann::json strings = json.value("string", nlohmann::json::object());
            // The loops below still run on a wrong shape; whatever they store is dropped once good
            // is false.
            if (!ints.is_object() || !strings.is_object()) good = false;
            for (auto& [k, v] : ints.items()) {
                if (!v.is_number_integer()) {
                    good = false;
                } else if (FitsInt(v)) {
                    s.ints[k] = v.get<int>();
                } else {
                    // One broken value does not cost the others: this key falls back to its default.
                    Log("preference \"" + k + "\" holds " + v.dump() + ", outside 32 bits; its default is used");
                }
            }
            for (auto& [k, v] : strings.items()) {
                if (v.is_string())
                    s.strings[k] = v.get<std::string>();
                else
                    good = false;
            }
        }
    }
    if (!good) {
        s.ints.clear();
        s.strings.clear();
        std::string aside = MoveAside(path);
        Log("preferences file " + path + " could not be read; moved to " + (aside.empty() ? "(failed)" : aside) +
            "; starting from defaults");
    }
}

// The file is built from the two maps alone, so anything Load left out, such as an integer outside
// 32 bits, is gone after the next change.
void Save() {
    Store& s = S();
    nlohmann::json json = {{"int", s.ints}, {"string", s.strings}};
    Status st = WriteFileAtomic(FilePath(), json.dump(1));
    if (!st) Log("preferences not saved: " + st.Error());
}

}  // namespace

std::string FilePath() { return Device::DataFolder() + "/prefs.json"; }

// Only drops the flag; the next access clears the maps and reads from whatever folder is current
// then.
void Reload() { S().loaded = false; }

int GetInt(const std::string& key, int defaultValue) {
    Load();
    auto it = S().ints.find(key);
    return it == S().ints.end() ? defaultValue : it->second;
}

void SetInt(const std::string& key, int value) {
    Load();
    // A new key is saved even when its value equals the caller's default, so HasKey sees it
    // afterwards. Setting 5 twice writes the file once.
    auto [it, inserted] = S().ints.try_emplace(key, value);
    if (!inserted && it->second == value) return;
    it->second = value;
    Save();
}

std::string GetString(const std::string& key, const std::string& defaultValue) {
    Load();
    auto it = S().strings.find(key);
    return it == S().strings.end() ? defaultValue : it->second;
}

void SetString(const std::string& key, const std::string& value) {
    Load();
    auto [it, inserted] = S().strings.try_emplace(key, value);
    if (!inserted && it->second == value) return;
    it->second = value;
    Save();
}

bool HasKey(const std::string& key) {
    Load();
    return S().ints.count(key) || S().strings.count(key);
}

void DeleteKey(const std::string& key) {
    Load();
    // The sum runs both erasures; a logical "or" would skip the texts whenever an integer was
    // removed.
    bool changed = S().ints.erase(key) + S().strings.erase(key) > 0;
    if (changed) Save();
}

}  // namespace engine::Prefs
