#pragma once

#include <gtest/gtest.h>

#include "engine/tween/TweenManager.h"
#include "support/FreshContext.h"

// Every test runs in a fresh context, so it starts with an empty main manager.
class TweenTest : public ::testing::Test {
protected:
    testsupport::FreshContext fresh;

    // Runs `frames` updates of dt seconds each.
    static void Run(int frames, float dt) {
        for (int i = 0; i < frames; ++i) engine::TweenManager::Main().Update(dt);
    }
};
