/*
 * Turns the game's event stream into terminal lines by tracking one level at a time. A level_start
 * event opens a level and resets its state, later events update it, and a win or skip closes it
 * through Report, which prints the level's line and adds to the totals. Events that arrive while
 * no level is open are dropped. Finish closes a level that is still open if help was pressed on
 * it, prints the totals, and from then on events are ignored.
 */
#include "apps/counterpose/LevelReporter.h"

#include <cstdio>
#include <utility>

#include "content/attacks/AttackCatalogue.h"

namespace app {
namespace {

std::string Plural(int n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", s);
    return text;
}

}  // namespace

LevelReporter::LevelReporter(Print print, NameLookup attackName)
    : print_(std::move(print)), attackName_(std::move(attackName)) {}

std::string LevelReporter::CatalogueName(int type, int action) {
    using content::AttackCatalogue;
    // Holding the shared pointer keeps the tables alive while references into them are read. A
    // missing catalogue, an action past its table's end or an entry without a clip falls through
    // to the numbered name: type 3, action 99 in a shorter table gives "attack 3.99".
    std::shared_ptr<const AttackCatalogue> catalogue = AttackCatalogue::Shared();
    if (catalogue) {
        // The attacker plays the introductory attack for every type outside the tables.
        if (type < 0 || type >= AttackCatalogue::kTypeCount) {
            if (catalogue->TipClip().clip) return catalogue->TipClip().clip->name;
        } else if (action >= 0 && action < static_cast<int>(catalogue->Table(type).size())) {
            const ActionClip& attack = catalogue->Table(type)[static_cast<size_t>(action)];
            if (attack.clip) return attack.clip->name;
        }
    }
    return "attack " + std::to_string(type) + "." + std::to_string(action);
}

void LevelReporter::OnEvent(const nlohmann::json& event) {
    if (!event.is_object() || finished_) return;
    const std::string name = event.value("event", "");
    const double t = event.value("t", 0.0);
    if (name == "level_start") {
        // A level left without next or skip (a staged level code replaces the first one) was not played.
        inLevel_ = true;
        helped_ = false;
        levelIndex_ = event.value("level_index", -1);
        attackType_ = event.value("attack_type", 0);
        actionId_ = event.value("action_id", 0);
        startedAt_ = t;
        attempts_ = 0;
        lastOutcome_.clear();
    } else if (!inLevel_) {
        return;
    } else if (name == "help") {
        helped_ = true;
    } else if (name == "attack_resolved") {
        // The event's own count wins; without one, each resolved attack adds one to the count so
        // far.
        attempts_ = event.value("attempts", attempts_ + 1);
        lastOutcome_ = event.value("outcome", "");
    } else if (name == "win") {
        attempts_ = event.value("attempts", attempts_);
        Report(End::Won, t);
    } else if (name == "skip") {
        attempts_ = event.value("attempts", attempts_);
        Report(End::Skipped, t);
    }
}

void LevelReporter::Report(End end, double now) {
    // Closing the level here keeps a second win or skip from being counted before the next
    // level_start.
    inLevel_ = false;
    ++played_;
    std::string outcome;
    switch (end) {
        case End::Won:
            ++won_;
            outcome = lastOutcome_ == "counter" ? "won by counter" : "won";
            break;
        case End::Skipped:
            ++skipped_;
            outcome = "skipped";
            break;
        case End::Unfinished:
            ++unfinished_;
            outcome = "unfinished";
            break;
    }
    const bool intro = attackType_ < 0 || attackType_ >= content::AttackCatalogue::kTypeCount;
    // The level number the screen shows: the introductory level (index -1) is "Level 1".
    std::string line = "level " + std::to_string(levelIndex_ + 2) + "  " + attackName_(attackType_, actionId_) +
                       (intro ? " (intro)" : " (type " + std::to_string(attackType_) + ")") + "  " + outcome +
                       " after " + Plural(attempts_, "attempt") + "  " + Seconds(now - startedAt_);
    print_(line);
}

void LevelReporter::Finish(double now) {
    if (finished_) return;
    if (inLevel_ && helped_) Report(End::Unfinished, now);
    finished_ = true;
    std::string line = Plural(played_, "level") + " played (" + std::to_string(won_) + " won, " +
                       std::to_string(skipped_) + " skipped";
    // Each Report call raises played_ and exactly one of the three outcome counts, so they add up;
    // the unfinished part is named only when there is one.
    if (unfinished_ > 0) line += ", " + std::to_string(unfinished_) + " unfinished";
    line += ") in " + Seconds(now) + " of game time";
    print_(line);
}

}  // namespace app
