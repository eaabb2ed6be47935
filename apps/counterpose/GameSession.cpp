#include "apps/counterpose/GameSession.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "apps/counterpose/ScreenView.h"
#include "content/PlayScene.h"
#include "engine/core/Time.h"
#include "engine/platform/Events.h"
#include "game/GameDefine.h"
#include "game/GlobalHandle.h"

namespace app {

std::optional<std::vector<ScriptCommand>> LoadScript(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "counterpose: cannot read the script %s\n", path.c_str());
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto commands = ParseScript(text.str(), error);
    if (!commands) std::fprintf(stderr, "counterpose: %s: %s\n", path.c_str(), error.c_str());
    return commands;
}

void GameSession::Start(engine::Runtime& runtime, engine::ScriptPointer* pointer, const Options& options,
                        std::optional<std::vector<ScriptCommand>> commands, float step) {
    engine::Scene& scene = runtime.GetScene();
    if (pointer && commands) script = std::make_unique<ScriptRunner>(std::move(*commands), *pointer, ScreenView(scene));
    if (pointer && options.autoplay) bot = std::make_unique<AutoplayBot>(scene, *pointer);
    std::FILE* out = options.events == "-" ? stderr : stdout;  // stdout stays JSON Lines for machines
    report = std::make_unique<LevelReporter>(
        [out](std::string_view line) {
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
    scene.onLoad = [](int load) { engine::Events::Emit("scene_load", {{"load", load}}); };
    scene.Load();
    if (options.levelCode) {
        // After the first frame the hub has kept itself across loads: stage the code and load anew.
        runtime.Frame(step);
        // Staged in memory only: the stored sequence is not replaced.
        if (GameDefine* define = GlobalHandle::GameDefine(); define && define->StageLevel(*options.levelCode)) {
            scene.RequestLoad();
        }
    }
}

GameSession::Turn GameSession::Drive(double now, const Options& options, bool scriptEndStops) {
    if (playback && playback->Done() && scriptEndStops) return Turn::Stop;
    if (script) {
        const ScriptRunner::Status status = script->Step(now);
        if (status == ScriptRunner::Status::Failed) {
            std::fprintf(stderr, "counterpose: script: %s\n", script->Error().c_str());
            return Turn::Failed;
        }
        if (status == ScriptRunner::Status::Done && options.seconds < 0 && scriptEndStops) return Turn::Stop;
    }
    if (bot) {
        if (options.levels > 0 && bot->LevelsDone() >= options.levels) return Turn::Stop;
        bot->Step(now);
    }
    return Turn::Play;
}

int GameSession::Finish(const Options& options) {
    if (report) report->Finish(engine::Time::GameTimeExact());
    return bot && options.levels > 0 && bot->LevelsDone() < options.levels ? 1 : 0;
}

GameSession::~GameSession() { engine::Events::SetListener({}); }

}  // namespace app
