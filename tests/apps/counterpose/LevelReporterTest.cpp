/*
 * Feeds hand-made game events to LevelReporter and compares the text lines it hands to its
 * callback. A level counts as played once help came after its start; it is then closed by a win, a
 * skip or Finish, and Finish also writes the summary. Times in the lines are differences between
 * event times, so the tests need no running game.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/counterpose/LevelReporter.h"
#include "content/attacks/AttackCatalogue.h"

namespace {

using nlohmann::json;

// The line callback captures this, so a Reported must stay where it was built. The reporter is
// declared after lines so that the vector exists before anything can write to it.
struct Reported {
    std::vector<std::string> lines;
    app::LevelReporter reporter{
        [this](std::string_view l) { lines.emplace_back(l); },
        [](int type, int action) { return "A" + std::to_string(type) + "_" + std::to_string(action); }};
    void Feed(const std::vector<json>& events) {
        for (const json& e : events) reporter.OnEvent(e);
    }
};

// Type 8 with action 3 gives code 8030; the intro, type -1 with action 0, gives -1000.
json Start(double t, int index, int type, int action) {
    return {{"event", "level_start"}, {"t", t},
            {"level_index", index},   {"attack_type", type},
            {"action_id", action},    {"code", type * 1000 + action * 10}};
}
// Takes fields by value because it adds the name and time to its own copy.
json Ev(const char* name, double t, json fields = json::object()) {
    fields["event"] = name;
    fields["t"] = t;
    return fields;
}
json Resolved(double t, const char* outcome, int attempts) {
    return Ev("attack_resolved", t, {{"outcome", outcome}, {"attempts", attempts}});
}

TEST(LevelReporter, OneLinePerLevelPlayedAndASummary) {
    Reported r;
    // Level numbers are the index plus 2, so the intro at -1 is level 1. Level 2 runs from 11.0 to
    // the skip at 30.0, giving 19.0 s; level 4 runs from 40.0 to the Finish at 47.5, giving 7.5 s.
    r.Feed({Start(0.0, -1, -1, 0), Ev("help", 0.1), Resolved(5.0, "hit", 1), Resolved(9.0, "counter", 2),
            Ev("win", 10.24, {{"attempts", 2}}), Ev("level_upgrade", 11.0), Start(11.0, 0, 8, 3), Ev("help", 11.2),
            Resolved(20.0, "block", 1), Ev("skip", 30.0, {{"attempts", 9}}), Start(30.0, 1, 0, 2), Ev("help", 30.1),
            Resolved(35.0, "counter", 1), Ev("log", 35.5, {{"text", "x"}}), Start(40.0, 2, 3, 1), Ev("help", 40.1),
            Resolved(44.0, "end", 1)});
    r.reporter.Finish(47.5);
    r.reporter.Finish(60.0);  // once
    EXPECT_EQ(r.lines, (std::vector<std::string>{
                           "level 1  A-1_0 (intro)  won by counter after 2 attempts  10.2 s",
                           "level 2  A8_3 (type 8)  skipped after 9 attempts  19.0 s",
                           "level 4  A3_1 (type 3)  unfinished after 1 attempt  7.5 s",
                           "3 levels played (1 won, 1 skipped, 1 unfinished) in 47.5 s of game time",
                       }))
        << "level 3 was left without a win or skip (a reload), so it was not played";
    EXPECT_EQ(r.reporter.Played(), 3);
    EXPECT_EQ(r.reporter.Won(), 1);
    EXPECT_EQ(r.reporter.Skipped(), 1);
}

TEST(LevelReporter, ALevelWithoutHelpIsNotPlayed) {
    Reported r;
    // Neither level gets a help event, so neither has a line or a place in the counts, and the
    // summary leaves out the unfinished part.
    r.Feed({Start(0.0, -1, -1, 0), Start(0.02, 0, 3, 12)});
    r.reporter.Finish(2.0);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"0 levels played (0 won, 0 skipped) in 2.0 s of game time"}));
    // Events after the end are not reported.
    r.reporter.OnEvent(Ev("win", 3.0, {{"attempts", 1}}));
    EXPECT_EQ(r.lines.size(), 1u);
}

TEST(LevelReporter, NamesComeFromTheCatalogue) {
    auto catalogue = content::AttackCatalogue::Shared();
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(app::LevelReporter::CatalogueName(-1, 0), catalogue->TipClip().clip->name);
    for (int type = 0; type < content::AttackCatalogue::kTypeCount; ++type) {
        const auto& table = catalogue->Table(type);
        ASSERT_FALSE(table.empty());
        EXPECT_EQ(app::LevelReporter::CatalogueName(type, 0), table.front().clip->name) << type;
        // An action equal to the table's size is one past its end, so the name falls back to
        // "attack type.action".
        EXPECT_EQ(app::LevelReporter::CatalogueName(type, static_cast<int>(table.size())),
                  "attack " + std::to_string(type) + "." + std::to_string(table.size()));
    }
}

}  // namespace
