#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace app {

/// Tells a person at the terminal how the run goes, from the game's events: one line per level played
/// (level number as the screen shows it, attack name and type, outcome, attempts, game seconds) and a
/// summary at the end. A level counts as played once help was pressed on it. The events file stays
/// the machines' record; this only reads the events.
class LevelReporter {
public:
    /// The catalogue name of attack `action` of table `type` (types outside 0..10: the introductory attack).
    using NameLookup = std::function<std::string(int type, int action)>;
    /// Receives each line, without its newline.
    using Print = std::function<void(std::string_view line)>;

    LevelReporter(Print print, NameLookup attackName);

    /// Hands the reporter every event.
    void OnEvent(const nlohmann::json& event);
    /// Reports the level still being played, if any, and prints the summary at game time `now`; once.
    void Finish(double now);

    int Played() const { return played_; }
    int Won() const { return won_; }
    int Skipped() const { return skipped_; }

    /// Names from the attack catalogue the game plays ("attack T.A" when it has none).
    static std::string CatalogueName(int type, int action);

private:
    enum class End { Won, Skipped, Unfinished };
    void Report(End end, double now);

    Print print_;
    NameLookup attackName_;
    bool inLevel_ = false;  ///< a level has started and is not reported yet
    bool helped_ = false;   ///< help was pressed on it
    int levelIndex_ = -1;
    int attackType_ = 0;
    int actionId_ = 0;
    double startedAt_ = 0.0;
    int attempts_ = 0;
    std::string lastOutcome_;
    int played_ = 0;
    int won_ = 0;
    int skipped_ = 0;
    int unfinished_ = 0;
    bool finished_ = false;
};

}  // namespace app
