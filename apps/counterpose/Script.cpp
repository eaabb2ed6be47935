/*
 * Turns script text into a list of commands, or into one error message for the first bad line.
 * Each line loses its comment, is split into words and is matched by its first word; word count
 * and number ranges are checked before the command is added. A script that is only partly good
 * gives no list at all, so whoever plays it gets complete commands with their line numbers.
 */
#include "apps/counterpose/Script.h"

#include <algorithm>
#include <sstream>

#include "apps/counterpose/Options.h"

namespace app {
namespace {

// Screen points lie within a few thousand pixels; this leaves room for drags past the edge.
constexpr double kMaxPixels = 100000.0;

// The range is checked in double before narrowing, and `out` keeps its old value on failure.
bool ParseNumber(const std::string& word, double lo, double hi, float& out) {
    double value = 0.0;
    if (!ParseDecimal(word, lo, hi, value)) return false;
    out = static_cast<float>(value);
    return true;
}
bool ParsePixels(const std::string& word, float& out) { return ParseNumber(word, -kMaxPixels, kMaxPixels, out); }
bool ParseSeconds(const std::string& word, float& out) { return ParseNumber(word, 0.0, kMaxRunSeconds, out); }

}  // namespace

// Each name here must be one that ScreenView::CenterOf can resolve, or a script would parse and
// then fail when the press is played. The error text for press and tap lists them too.
const std::vector<std::string>& ScriptTargetNames() {
    static const std::vector<std::string> names{"help", "hand",      "foot",  "next",
                                                "skip", "vibration", "sound", "ad_close"};
    return names;
}

std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text, std::string& error) {
    std::vector<ScriptCommand> commands;
    std::istringstream in(text);
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        // Blank and comment lines count too, so messages match the line numbers of the file.
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        // Splitting on whitespace also drops the carriage return of a Windows line ending.
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return std::nullopt;
        };
        ScriptCommand c;
        c.line = lineNo;
        const std::string& verb = w[0];
        // A point is either "X Y" or one "@name".
        auto point = [&](size_t at) -> bool {
            // With `at` 1, "tap @next" has 2 words and "tap 100 200" has 3; a bare "@" is refused.
            if (w.size() == at + 1 && w[at].size() > 1 && w[at][0] == '@') {
                c.target = w[at].substr(1);
                const auto& names = ScriptTargetNames();
                return std::find(names.begin(), names.end(), c.target) != names.end();
            }
            return w.size() == at + 2 && ParsePixels(w[at], c.point.x) && ParsePixels(w[at + 1], c.point.y);
        };
        if (verb == "wait") {
            c.kind = ScriptCommand::Kind::Wait;
            if (w.size() != 2 || !ParseSeconds(w[1], c.seconds)) return fail("wait needs seconds from 0 to 100000");
        } else if (verb == "wait-for") {
            c.kind = ScriptCommand::Kind::WaitFor;
            if (w.size() != 2) return fail("wait-for needs one event name");
            // Event names are not checked here: a misspelt one parses and then times out during
            // the run.
            c.event = w[1];
        } else if (verb == "press" || verb == "tap") {
            c.kind = verb == "press" ? ScriptCommand::Kind::Press : ScriptCommand::Kind::Tap;
            if (!point(1))
                return fail(verb + " needs X Y or one of @help @hand @foot @next @skip @vibration @sound @ad_close");
        } else if (verb == "move") {
            c.kind = ScriptCommand::Kind::Move;
            // The word count is tested first, so the indexing stays in range. Without S the
            // command keeps 0 seconds, which plays as one frame.
            bool ok = (w.size() == 3 || w.size() == 4) && ParsePixels(w[1], c.point.x) && ParsePixels(w[2], c.point.y);
            if (ok && w.size() == 4) ok = ParseSeconds(w[3], c.seconds);
            if (!ok) return fail("move needs DX DY [S]");
        } else if (verb == "move-to") {
            c.kind = ScriptCommand::Kind::MoveTo;
            bool ok = (w.size() == 3 || w.size() == 4) && ParsePixels(w[1], c.point.x) && ParsePixels(w[2], c.point.y);
            if (ok && w.size() == 4) ok = ParseSeconds(w[3], c.seconds);
            if (!ok) return fail("move-to needs X Y [S]");
        } else if (verb == "release") {
            c.kind = ScriptCommand::Kind::Release;
            if (w.size() != 1) return fail("release takes nothing");
        } else {
            return fail("unknown command \"" + verb + "\"");
        }
        commands.push_back(std::move(c));
    }
    return commands;
}

}  // namespace app
