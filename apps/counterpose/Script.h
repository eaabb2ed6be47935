#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace app {

/// One line of a `--script` file.
struct ScriptCommand {
    enum class Kind { Wait, WaitFor, Press, Move, MoveTo, Release, Tap };
    Kind kind = Kind::Wait;
    float seconds = 0.0f;   ///< wait: game seconds; move: spread over this long (0: one frame)
    std::string event;      ///< wait-for: the event name
    glm::vec2 point{0.0f};  ///< press/tap/move-to: screen pixels from the bottom-left; move: the delta
    std::string target;     ///< press/tap: a screen name ("help", "hand", ...) instead of `point`
    int line = 0;           ///< line number in the file, for messages
};

/// The screen names a script may press instead of coordinates.
const std::vector<std::string>& ScriptTargetNames();

/// Parses a script: one command a line, `#` starts a comment. Nothing on a bad line, with `error` set.
std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text, std::string& error);

}  // namespace app
