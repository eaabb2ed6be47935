#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FreshContext.h"
#include "TempDir.h"
#include "content/PlayScene.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/runtime/Runtime.h"
#include "platform/android/NativeCall.h"

namespace testsupport {

/// The real play scene in a fresh context on a fresh data folder, with log lines and plug-in calls recorded.
class GameFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    GameFixture() {
        engine::Device::SetDataFolder(dir.Path());
        engine::AudioDevice::UseNull();  // the game's sounds play silently, as in headless runs
        engine::SetLogToStderr(false);
        sink = engine::AddLogSink([this](std::string_view t) { logs.emplace_back(t); });
        auto b = std::make_unique<DesktopBridge>();
        bridge = b.get();
        NativeCall::Instance().SetBridge(std::move(b));
    }
    ~GameFixture() override {
        engine.reset();
        engine::RemoveLogSink(sink);  // the sink writes to `logs`, which goes before the context
    }

    /// Starts the game (a fresh engine over the same data folder: a new run of the app).
    void StartGame() {
        engine.reset();
        engine = std::make_unique<engine::Runtime>();
        engine->GetScene().SetBuilder(sceneBuilder);
        engine->GetScene().Load();
    }
    void RunSeconds(float seconds) {
        int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) engine->Frame(kFrame);
    }
    /// Reloads the play scene at the end of the next frame.
    void Reload() {
        engine->GetScene().RequestLoad();
        engine->Frame(kFrame);
    }
    engine::Scene& Scene() { return engine->GetScene(); }
    /// Whether a log line is exactly `line` (the one-letter lines would match inside any other).
    bool LoggedLine(const std::string& line) const {
        for (auto& l : logs) {
            if (l == line) return true;
        }
        return false;
    }
    bool Logged(const std::string& part) const {
        for (auto& l : logs) {
            if (l.find(part) != std::string::npos) return true;
        }
        return false;
    }

    FreshContext fresh;
    TempDir dir;
    /// What StartGame builds the play scene with.
    std::function<void(engine::Scene&)> sceneBuilder = content::BuildPlayScene;
    std::unique_ptr<engine::Runtime> engine;
    std::vector<std::string> logs;
    DesktopBridge* bridge = nullptr;
    int sink = 0;
};

}  // namespace testsupport
