#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/counterpose/ScreenView.h"
#include "apps/counterpose/Script.h"

namespace engine {
class ScriptPointer;
}

namespace app {

/// Plays a script through the scripted pointer, one step before every frame.
class ScriptRunner {
public:
    enum class Status { Running, Done, Failed };
    /// A wait-for that sees nothing for this long fails the run.
    static constexpr float kWaitForLimit = 60.0f;

    ScriptRunner(std::vector<ScriptCommand> commands, engine::ScriptPointer& pointer, ScreenView view);

    /// Runs the commands due before the frame that starts at game time `now`.
    Status Step(double now);
    /// Hands the runner every event (wait-for matches them).
    void OnEvent(const nlohmann::json& event);
    /// Every command has been played (a move's last step and a tap's release too).
    bool Finished() const;
    /// The file line of the first command not yet played to its end (0 when finished).
    int PendingLine() const;
    /// Why the run failed.
    const std::string& Error() const { return error_; }

private:
    bool ResolvePoint(const ScriptCommand& c, glm::vec2& out);

    std::vector<ScriptCommand> commands_;
    engine::ScriptPointer* pointer_;
    ScreenView view_;
    size_t next_ = 0;
    double waitUntil_ = -1.0;  ///< a running wait or wait-for started at/ends at
    double waitStart_ = -1.0;
    int moveFramesLeft_ = 0;  ///< a running move
    glm::vec2 moveStep_{0.0f};
    bool tapReleasePending_ = false;
    std::vector<std::string> events_;  ///< every event name so far
    size_t eventCursor_ = 0;           ///< wait-for looks from here on
    std::string error_;
    Status status_ = Status::Running;
};

}  // namespace app
