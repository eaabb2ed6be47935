#include "game/GameDefine.h"

#include <charconv>
#include <ctime>

#include "engine/core/Log.h"
#include "game/GlobalHandle.h"
#include "storage/SQL.h"
#include "util/Tools.h"

namespace {

bool ParseInt(std::string_view text, int& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && ptr == text.data() + text.size();
}

// "LevelInfo.broken-<time>", with a count added when a copy of the same second is already kept.
std::string FreeAsideKey(SQL& sql) {
    const std::string base = std::string(GameDefine::kRecordKey) + ".broken-" + std::to_string(std::time(nullptr));
    std::string key = base;
    for (int n = 2; n < 100; ++n) {
        bool taken = false;
        sql.GetValue(key, [&](const std::string& a, const std::string& b) { taken = !a.empty() || !b.empty(); });
        if (!taken) break;
        key = base + "-" + std::to_string(n);
    }
    return key;
}

}  // namespace

void GameDefine::Awake() { ReadyGameData(); }

std::vector<int> GameDefine::GetLevelCount() { return {2, 2, 6, 30, 9, 0, 6, 13, 16, 16, 10}; }

std::vector<int> GameDefine::MakeRandeLevel() {
    std::vector<int> counts = GetLevelCount();
    std::vector<int> order;
    std::vector<std::vector<int>> pools(counts.size());
    for (size_t t = 0; t < counts.size(); ++t) {
        order.push_back(static_cast<int>(t));
        for (int a = 0; a < counts[t]; ++a) pools[t].push_back(a);
    }
    RandomGenerator sceneRandom = Tools::NewRandom();
    std::vector<int> batch;
    for (int pass = 0; pass < 16; ++pass) {
        Tools::Shuffle(order);
        for (int t : order) {
            auto& pool = pools[static_cast<size_t>(t)];
            if (pool.empty()) continue;
            Tools::Shuffle(pool);
            int a = pool.front();
            int s = sceneRandom.Range(0, 7);
            batch.push_back(t * 1000 + a * 10 + s);
            pool.erase(pool.begin());
        }
    }
    return batch;
}

void GameDefine::StartFresh() {
    levelSet = MakeRandeLevel();
    GameLevel = -1;
    SaveLevelInfo();
}

bool GameDefine::Parse(const std::string& a, const std::string& b, std::string& problem) {
    std::vector<int> codes;
    size_t start = 0;
    while (start <= a.size()) {
        size_t comma = a.find(',', start);
        std::string_view piece(a.data() + start, (comma == std::string::npos ? a.size() : comma) - start);
        if (!piece.empty()) {
            int code = 0;
            if (!ParseInt(piece, code)) {
                problem = "a piece that is not a number: \"" + std::string(piece) + "\"";
                return false;
            }
            codes.push_back(code);
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    int index = 0;
    if (!ParseInt(b, index)) {
        problem = "an index that is not a number: \"" + b + "\"";
        return false;
    }
    if (index < -1 || index >= static_cast<int>(codes.size())) {
        problem = "an index outside the sequence: " + b + " of " + std::to_string(codes.size());
        return false;
    }
    levelSet = std::move(codes);
    GameLevel = index;
    return true;
}

void GameDefine::ReadyGameData() {
    levelSet.clear();
    GameLevel = -1;
    SQL* sql = GlobalHandle::SQL();
    std::string a, b;
    bool read = sql && sql->GetValue(kRecordKey, [&](std::string va, std::string vb) {
        a = std::move(va);
        b = std::move(vb);
    });
    if (!read) {
        // The store failed; play on with a sequence in memory (it is stored once the store works).
        engine::Log("LevelInfo could not be read; starting a new level sequence");
        levelSet = MakeRandeLevel();
        return;
    }
    if (a.empty()) {
        StartFresh();
        return;
    }
    std::string problem;
    if (!Parse(a, b, problem)) {
        // The player's record is kept whole, in the log and under a key of its own, before it is replaced.
        const std::string aside = FreeAsideKey(*sql);
        engine::Log("LevelInfo record is broken (" + problem + "): \"" + a + "\" | \"" + b + "\"");
        if (!sql->SetValue(aside, {a, b})) {
            // Nothing replaces what could not be kept: play this run from memory, store nothing.
            engine::Log("LevelInfo record could not be kept aside; playing a new sequence without storing it");
            levelSet = MakeRandeLevel();
            GameLevel = -1;
            storeLocked_ = true;
            return;
        }
        engine::Log("LevelInfo record kept as \"" + aside + "\"; generating a new batch and restarting at -1");
        StartFresh();
    }
}

int GameDefine::GetCurrentLevel() const {
    if (GameLevel < 0) return kIntroLevel;
    if (GameLevel >= static_cast<int>(levelSet.size())) return kIntroLevel;  // cannot happen after loading
    return levelSet[static_cast<size_t>(GameLevel)];
}

void GameDefine::LevelUpgrade() {
    GameLevel += 1;
    if (static_cast<int>(levelSet.size()) - GameLevel <= 9) {
        std::vector<int> more = MakeRandeLevel();
        levelSet.insert(levelSet.end(), more.begin(), more.end());
    }
    SaveLevelInfo();
}

void GameDefine::SaveLevelInfo() {
    std::string a;
    a.reserve(levelSet.size() * 6);
    for (size_t i = 0; i < levelSet.size(); ++i) {
        if (i) a += ',';
        a += std::to_string(levelSet[i]);
    }
    if (storeLocked_) return;
    SQL* sql = GlobalHandle::SQL();
    if (!sql || !sql->SetValue(kRecordKey, {a, std::to_string(GameLevel)})) {
        engine::Log("LevelInfo could not be stored");
    }
}
