#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"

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
    /// Writes the record.
    void SaveLevelInfo();

    /// Decoding of a code (division truncates toward zero).
    static int TypeOf(int code) { return code / 1000; }
    static int ActionOf(int code) { return (code % 1000) / 10; }
    static int SceneOf(int code) { return code % 10; }

private:
    bool Parse(const std::string& a, const std::string& b, std::string& problem);
    void StartFresh();
    /// The stored record could not be kept aside: it is never written over in this run.
    bool storeLocked_ = false;
};
