#pragma once

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "audio/Sound.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"
#include "game/GlobalHandle.h"
#include "support/FreshContext.h"
#include "support/TempDir.h"

namespace overlaytest {

/// A running engine on a fresh data folder and the reference phone screen; MakeHub adds a hub with
/// only the sound player under it.
class OverlayFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    OverlayFixture() {
        engine::AudioDevice::UseNull();
        engine::Device::SetDataFolder(dir.Path());
        engine::SetLogToStderr(false);
    }
    ~OverlayFixture() override { runtime.reset(); }

    engine::Scene& Scene() { return runtime->GetScene(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime->Frame(kFrame);
    }
    void RunSeconds(float s) { Frames(static_cast<int>(std::lround(s / kFrame))); }

    /// A hub tagged "GlobalSingle" with a "Sound" child whose button source holds a short click.
    Sound* MakeHub() {
        engine::GameObject* hub = Scene().CreateGameObject("GlobalHandle");
        hub->tag = GlobalHandle::kTag;
        hub->AddComponent<GlobalHandle>();
        return Scene().CreateGameObject("Sound", &hub->transform())->AddComponent<Sound>([](Sound& s) {
            s.BtnSource = s.gameObject().AddComponent<engine::AudioSource>();
            s.BtnSource->SetClip(std::make_shared<engine::AudioClip>(std::vector<int16_t>(50), 1000));
        });
    }

    /// The canvas at an overlay's root.
    static engine::Canvas* RootCanvas(engine::GameObject* root) { return root->GetComponent<engine::Canvas>(); }

    testsupport::FreshContext fresh;  // first: the runtime below lives in it
    testsupport::TempDir dir;
    std::unique_ptr<engine::Runtime> runtime = std::make_unique<engine::Runtime>();
};

/// Expects an overlay's canvas to sit on the top layer at plane distance 1.
inline void ExpectOnTop(engine::GameObject* root) {
    engine::Canvas* canvas = root->GetComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->sortingLayerName, "LayerTop");
    EXPECT_FLOAT_EQ(canvas->planeDistance, 1.0f);
}

}  // namespace overlaytest
