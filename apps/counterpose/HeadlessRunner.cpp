#include "apps/counterpose/HeadlessRunner.h"

#include <cmath>
#include <cstdio>

#include "content/PlayScene.h"
#include "engine/runtime/Runtime.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/Events.h"
#include "util/Tools.h"

namespace app {

bool PrepareRun(const Options& options) {
    if (!options.dataDir.empty()) engine::Device::SetDataFolder(options.dataDir);
    engine::Device::SetLanguageOverride(options.lang);
    if (options.seed) Tools::SetRandomSeed(*options.seed);
    if (!options.events.empty() && !engine::Events::Open(options.events)) {
        std::fprintf(stderr, "counterpose: cannot write events to %s\n", options.events.c_str());
        return false;
    }
    return true;
}

int RunHeadless(const Options& options) {
    if (!PrepareRun(options)) return 1;
    constexpr float kStep = 1.0f / 60.0f;
    double seconds = options.seconds < 0 ? 30.0 : options.seconds;
    long frames = std::lround(seconds * 60.0);
    {
        engine::Runtime engine;
        engine::Scene& scene = engine.GetScene();
        scene.SetBuilder(content::BuildPlayScene);
        scene.onLoad = [](int load) { engine::Events::Emit("scene_load", {{"load", load}}); };
        scene.Load();
        for (long i = 0; i < frames; ++i) engine.Frame(kStep);
    }
    engine::Events::Close();
    return 0;
}

}  // namespace app
