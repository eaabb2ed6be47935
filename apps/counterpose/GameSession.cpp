/*
 * Sets up one run of the game, gives its drivers their turn before each frame and works out the
 * exit code at the end. Start creates the script runner, the bot and the reporter, then loads the
 * scene. The caller asks Drive before a frame whether to go on, and Finish once after the last
 * one. Events reach the drivers through a listener that holds a pointer to the session, so the
 * session must stay at one address while it listens.
 */
#include "apps/counterpose/GameSession.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "apps/counterpose/ScreenView.h"
#include "content/PlayScene.h"
#include "engine/core/Time.h"
#include "engine/platform/Events.h"
#include "game/GameDefine.h"
#include "game/GlobalHandle.h"

namespace app {

std::optional<std::vector<ScriptCommand>> LoadScript(const std::string& path) {
    // A folder reads as an empty script and a device (/dev/zero) never ends: only a regular file of bounded size.
    std::error_code ec;
    // status follows symbolic links, so a link to a regular file is accepted.
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        std::fprintf(stderr, "counterpose: cannot read the script %s: no such file\n", path.c_str());
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(status)) {
        std::fprintf(stderr, "counterpose: the script %s is not a regular file\n", path.c_str());
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "counterpose: cannot read the script %s\n", path.c_str());
        return std::nullopt;
    }
    // Read one byte past the limit, so a file that grows while read is caught too.
    std::string text(kMaxScriptBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A script shorter than the buffer sets eofbit and failbit, which is the normal case; only
    // badbit means that reading failed.
    if (in.bad()) {
        std::fprintf(stderr, "counterpose: cannot read the script %s\n", path.c_str());
        return std::nullopt;
    }
    // Cuts off the unused zero bytes before parsing. A file of exactly 1048576 bytes passes; one
    // byte more fills the buffer and is refused below.
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxScriptBytes) {
        std::fprintf(stderr, "counterpose: the script %s is larger than %zu bytes\n", path.c_str(), kMaxScriptBytes);
        return std::nullopt;
    }
    std::string error;
    auto commands = ParseScript(text, error);
    if (!commands) std::fprintf(stderr, "counterpose: %s: %s\n", path.c_str(), error.c_str());
    return commands;
}

void GameSession::Start(engine::Runtime& runtime, engine::ScriptPointer* pointer, const Options& options,
                        std::optional<std::vector<ScriptCommand>> commands, float step) {
    engine::Scene& scene = runtime.GetScene();
    // Needs both a pointer and commands, and moves the commands into the runner. Nothing here
    // excludes the bot, so both can drive the same pointer.
    if (pointer && commands) script = std::make_unique<ScriptRunner>(std::move(*commands), *pointer, ScreenView(scene));
    if (pointer && options.autoplay) bot = std::make_unique<AutoplayBot>(scene, *pointer);
    std::FILE* out = options.events == "-" ? stderr : stdout;  // stdout stays JSON Lines for machines
    report = std::make_unique<LevelReporter>(
        [out](std::string_view line) {
            // A string_view need not end in a zero byte, so the length is passed along.
            std::fprintf(out, "%.*s\n", static_cast<int>(line.size()), line.data());
            std::fflush(out);
        },
        LevelReporter::CatalogueName);
    engine::Events::SetListener([this](const nlohmann::json& e) {
        if (script) script->OnEvent(e);
        if (bot) bot->OnEvent(e);
        if (recorder) recorder->OnEvent(e);
        report->OnEvent(e);
    });
    scene.SetBuilder(content::BuildPlayScene);
    // Set before Load, as the builder and the listener are, so that the first load already finds
    // them. The bot relies on scene_load to reset its attempts and its state.
    scene.onLoad = [](int load) { engine::Events::Emit("scene_load", {{"load", load}}); };
    scene.Load();
    if (options.levelCode) {
        // After the first frame the hub has kept itself across loads: stage the code and load anew.
        runtime.Frame(step);
        // Staged in memory only: the stored sequence is not replaced.
        if (GameDefine* define = GlobalHandle::GameDefine(); define && define->StageLevel(*options.levelCode)) {
            // Reached only when the code was accepted; otherwise the scene loaded above simply
            // plays on. Either way one frame has already run when Start returns.
            scene.RequestLoad();
        }
    }
}

GameSession::Turn GameSession::Drive(double now, const Options& options, bool scriptEndStops) {
    // The end of a playback stops the run even when --seconds was given, unlike the end of a
    // script below.
    if (playback && playback->Done() && scriptEndStops) return Turn::Stop;
    if (script) {
        const ScriptRunner::Status status = script->Step(now);
        if (status == ScriptRunner::Status::Failed) {
            std::fprintf(stderr, "counterpose: script: %s\n", script->Error().c_str());
            return Turn::Failed;
        }
        // When a finished script does not stop the run, control falls through to the bot and the
        // frame is still played.
        if (status == ScriptRunner::Status::Done && options.seconds < 0 && scriptEndStops) return Turn::Stop;
    }
    if (bot) {
        // Checked before Step, so the bot does not touch the next level once its target is met.
        // With levels at 0 there is no target and the bot plays on.
        if (options.levels > 0 && bot->LevelsDone() >= options.levels) return Turn::Stop;
        bot->Step(now);
    }
    return Turn::Play;
}

int GameSession::Finish(const Options& options) {
    const double now = engine::Time::GameTimeExact();
    if (report) report->Finish(now);
    int exitCode = 0;
    if (bot && options.levels > 0 && bot->LevelsDone() < options.levels) {
        std::fprintf(stderr, "counterpose: autoplay: %d of the %d levels asked for were played in %.1f s\n",
                     bot->LevelsDone(), options.levels, now);
        exitCode = 1;
    }
    // A script cut short did not test what it was written for.
    if (script && script->Error().empty() && !script->Finished()) {
        // A script that failed is left out here because Drive has already printed its error; the
        // caller learns of it from Turn::Failed, not from this exit code.
        std::fprintf(stderr, "counterpose: script: the run ended at %.1f s with line %d not yet played\n", now,
                     script->PendingLine());
        exitCode = 1;
    }
    return exitCode;
}

// The listener captured this, so it must be gone before the members it uses are destroyed.
GameSession::~GameSession() { engine::Events::SetListener({}); }

}  // namespace app
