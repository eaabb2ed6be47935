/*
 * Owns the sequence of level codes and the index into it. Loading ends in one of three ways: the
 * stored sequence, a new batch saved at once, or a new batch kept in memory with storeLocked_ set.
 * After that GetCurrentLevel reads levelSet and GameLevel, LevelUpgrade moves them forward, and
 * SaveLevelInfo writes them back unless storeLocked_ is set. StageLevel replaces both with a
 * single code and sets the same lock.
 */
#include "game/GameDefine.h"

#include <charconv>
#include <ctime>

#include "engine/core/Log.h"
#include "game/GlobalHandle.h"
#include "storage/SQL.h"
#include "util/Tools.h"

namespace {

// Accepts only text that is a number from end to end: std::from_chars stops at the first foreign
// character, so "12x" leaves ptr short of the end. Leading blanks, a plus sign and values too
// large for an int are refused too; "-1" passes, which the stored index needs.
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

// The position in the list is the type in a code, so the order must not change. A zero, as for
// type 5, keeps that type out of generation.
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
    // A pass takes at most one action per type, so the types are mixed instead of coming in
    // blocks. Small types run out early, and type 3 gives only 16 of its 30 actions.
    for (int pass = 0; pass < 16; ++pass) {
        Tools::Shuffle(order);
        for (int t : order) {
            auto& pool = pools[static_cast<size_t>(t)];
            if (pool.empty()) continue;
            Tools::Shuffle(pool);
            int a = pool.front();
            int s = sceneRandom.Range(0, 7);
            // Type 3, action 12 and scene 4 give 3124, which TypeOf, ActionOf and SceneOf split
            // back. Actions must stay below 100 and scenes below 10, or the digits run into each
            // other.
            batch.push_back(t * 1000 + a * 10 + s);
            // Removing the drawn action keeps it from coming up twice in one batch.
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
    // Empty pieces are skipped, so "3124,,2050," yields two codes.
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
    // -1 is valid and means the introductory level; with 96 codes the highest index accepted is
    // 95.
    if (index < -1 || index >= static_cast<int>(codes.size())) {
        problem = "an index outside the sequence: " + b + " of " + std::to_string(codes.size());
        return false;
    }
    for (int code : codes) {
        if (!Playable(code)) {
            problem = "a code outside the catalogue: " + std::to_string(code) + " (type " +
                      std::to_string(TypeOf(code)) + ", action " + std::to_string(ActionOf(code)) + ")";
            return false;
        }
    }
    // The members change only after every check has passed, so a refused record leaves them as
    // they were.
    levelSet = std::move(codes);
    GameLevel = index;
    return true;
}

void GameDefine::PlayFromMemory(const std::string& why) {
    engine::Log(why +
                "; playing a new sequence in memory this run and writing nothing over the stored "
                "record (the next start continues it)");
    levelSet = MakeRandeLevel();
    GameLevel = -1;
    storeLocked_ = true;
}

bool GameDefine::ReadRecord(SQL& sql, std::string& a, std::string& b) {
    auto read = [&] {
        return sql.GetValue(kRecordKey, [&](std::string va, std::string vb) {
            a = std::move(va);
            b = std::move(vb);
        });
    };
    if (read()) return true;
    // A record that could not be read is not a missing one: a lock gets a longer wait, unless the
    // store's own start-up already waited for it in vain.
    if (!sql.BusyFailure() || sql.InitBusy()) return false;
    engine::Log("LevelInfo is locked by another process; waiting up to " + std::to_string(sql.patientBusyMs) + " ms");
    const int saved = sql.busyTimeoutMs;
    // The longer wait covers this one retry; the old timeout returns whether or not it succeeds.
    sql.busyTimeoutMs = sql.patientBusyMs;
    const bool ok = read();
    sql.busyTimeoutMs = saved;
    return ok;
}

void GameDefine::ReadyGameData() {
    levelSet.clear();
    GameLevel = -1;
    // Cleared before loading, because StartFresh saves through SaveLevelInfo, which writes nothing
    // while the lock is set.
    storeLocked_ = false;
    SQL* sql = GlobalHandle::SQL();
    if (!sql) {
        PlayFromMemory("LevelInfo could not be read: there is no store");
        return;
    }
    std::string a, b;
    if (!ReadRecord(*sql, a, b)) {
        PlayFromMemory("LevelInfo could not be read (" + sql->LastError() + ")");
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
            // Nothing replaces what could not be kept.
            PlayFromMemory("LevelInfo record could not be kept aside");
            return;
        }
        engine::Log("LevelInfo record kept as \"" + aside + "\"; generating a new batch and restarting at -1");
        StartFresh();
    }
}

bool GameDefine::Playable(int code) const {
    // When set, isPlayable decides alone, for the introductory code too. In the fallback 3124
    // passes, since type 3 has more than 12 actions, and 5000 fails, since type 5 has none. The
    // negative test comes first because the type then indexes counts.
    if (isPlayable) return isPlayable(code);
    if (code == kIntroLevel) return true;
    const std::vector<int> counts = GetLevelCount();
    return code >= 0 && TypeOf(code) < static_cast<int>(counts.size()) &&
           ActionOf(code) < counts[static_cast<size_t>(TypeOf(code))];
}

bool GameDefine::StageLevel(int code) {
    if (!Playable(code)) {
        engine::Log("level " + std::to_string(code) + " is not playable: no such attack in the catalogue");
        return false;
    }
    // With one code at index 0, the next LevelUpgrade finds none left, appends a batch and goes on
    // with its first code.
    levelSet.assign(1, code);
    GameLevel = 0;
    // A staged level is a run of its own: the stored sequence stays as it is.
    storeLocked_ = true;
    engine::Log("level " + std::to_string(code) + " staged; the stored level sequence is left untouched this run");
    return true;
}

int GameDefine::GetCurrentLevel() const {
    if (GameLevel < 0) return kIntroLevel;
    if (GameLevel >= static_cast<int>(levelSet.size())) return kIntroLevel;  // cannot happen after loading
    return levelSet[static_cast<size_t>(GameLevel)];
}

void GameDefine::LevelUpgrade() {
    GameLevel += 1;
    // The count includes the level just reached: with 96 codes, index 86 leaves 10 and adds
    // nothing, index 87 leaves 9 and adds a batch. Played codes stay in front, so GameLevel
    // remains a valid index.
    if (static_cast<int>(levelSet.size()) - GameLevel <= 9) {
        std::vector<int> more = MakeRandeLevel();
        levelSet.insert(levelSet.end(), more.begin(), more.end());
    }
    SaveLevelInfo();
}

void GameDefine::SaveLevelInfo() {
    std::string a;
    // Six characters cover the longest generated code with its comma, such as "10093,".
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
