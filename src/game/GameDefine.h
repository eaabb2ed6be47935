#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"

class SQL;

/// The level sequence: which fight each level stages, and the index of the level being played.
/// Kept in the database record "LevelInfo" (value A: the codes joined by ",", value B: the index).
class GameDefine : public engine::Component {
public:
    static inline const std::string UserIDKey = "GameUserID";
    static inline const std::string NameKey = "GameUserName";
    static constexpr int kIntroLevel = -1000;
    static constexpr const char* kRecordKey = "LevelInfo";

    /// Codes: type * 1000 + actionID * 10 + scene.
    std::vector<int> levelSet;
    /// Index into levelSet of the level being played; -1 while the introductory level is played.
    int GameLevel = -1;

    /// Whether a code names an attack of the catalogue (set from above by the hub's template, which sees
    /// the catalogue). Unset: the attacks that generation draws from.
    std::function<bool(int)> isPlayable;

    void Awake() override;

    /// Loads the stored sequence, or generates one for a fresh install.
    void ReadyGameData();
    /// The code of the level being played (-1000 for the introductory level).
    int GetCurrentLevel() const;
    /// Advances to the next level, extends the sequence when 9 or fewer codes remain, stores it.
    void LevelUpgrade();

    /// The number of attacks drawn from each of the eleven catalogues.
    static std::vector<int> GetLevelCount();
    /// One generated batch of 96 codes.
    static std::vector<int> MakeRandeLevel();
    /// Writes the record (nothing in a run that must not write over it).
    void SaveLevelInfo();
    /// Plays `code` first without touching the stored sequence; false (and a log line) when it is not playable.
    bool StageLevel(int code);
    /// Whether `code` can be staged (the catalogue's check, see isPlayable).
    bool Playable(int code) const;
    /// True while this run plays from memory and leaves the stored record alone.
    bool StoreLocked() const { return storeLocked_; }

    /// Decoding of a code (division truncates toward zero).
    static int TypeOf(int code) { return code / 1000; }
    static int ActionOf(int code) { return (code % 1000) / 10; }
    static int SceneOf(int code) { return code % 10; }

private:
    bool Parse(const std::string& a, const std::string& b, std::string& problem);
    void StartFresh();
    bool ReadRecord(SQL& sql, std::string& a, std::string& b);
    void PlayFromMemory(const std::string& why);
    /// The stored record could not be read or kept aside, or a level is staged: it is never written
    /// over in this run.
    bool storeLocked_ = false;
};
