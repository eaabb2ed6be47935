#pragma once

#include <gtest/gtest.h>

#include "engine/tween/TweenManager.h"

// Every test starts and ends with an empty main manager.
class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override { Flush(); }
  void TearDown() override { Flush(); }

  static void Flush() {
    engine::TweenManager::Main().KillAll();
    engine::TweenManager::Main().Update(0.0f);
  }

  // Runs `frames` updates of dt seconds each.
  static void Run(int frames, float dt) {
    for (int i = 0; i < frames; ++i) engine::TweenManager::Main().Update(dt);
  }
};
