#include <cmath>

#include <gtest/gtest.h>

#include "AudioTestClips.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "support/FreshContext.h"

// Runs with OpenAL's own silent driver (ALSOFT_DRIVERS=null, set by CTest), so the device path is
// exercised on machines without a sound card.
namespace {

TEST(OpenAlTest, SourcesPlayThroughARealDevice) {
    testsupport::FreshContext fresh;  // no earlier test's silent backend
    ASSERT_TRUE(engine::AudioDevice::EnsureOpen()) << "OpenAL opened no device, not even its silent driver";
    EXPECT_TRUE(engine::AudioDevice::IsReal());
    engine::Engine engine;
    auto clipA = audiotest::Clip(0.1f);
    auto clipB = audiotest::Clip(0.2f);
    EXPECT_NE(clipA->DeviceBuffer(), 0u);
    EXPECT_EQ(clipA->DeviceBuffer(), clipA->DeviceBuffer()) << "one buffer per clip";

    std::vector<engine::AudioSource*> sources;
    for (int i = 0; i < 8; ++i) {
        auto* s = engine.GetScene().CreateGameObject("s")->AddComponent<engine::AudioSource>();
        s->SetClip(i % 2 ? clipA : clipB);
        s->SetVolume(0.5f);
        s->SetPitch(1.0f + 0.1f * static_cast<float>(i));
        s->SetLoop(i == 0);
        s->Play();
        sources.push_back(s);
    }
    for (int i = 0; i < 30; ++i) engine.Frame(0.01f);
    EXPECT_TRUE(sources[0]->IsPlaying()) << "the loop plays on";
    EXPECT_FALSE(sources[1]->IsPlaying());
    sources[0]->SetClip(clipA);  // swapping a playing source's clip stops it and frees the old buffer's use
    EXPECT_FALSE(sources[0]->IsPlaying());
    for (auto* s : sources) engine.GetScene().Destroy(s);
    engine.Frame(0.01f);
    clipB.reset();  // its buffer is no longer attached anywhere
    SUCCEED();
}

}  // namespace
