/*
 * Checks the order in which one Engine::Frame call runs component callbacks and phase hooks, and
 * that fixed steps follow game time instead of the number of frames. The component and the hooks
 * append names to one shared log, so their relative order is compared as a single list. The
 * component reaches the log through a global pointer, which must be set before the component can
 * run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"

using namespace engine;

namespace {

std::vector<std::string>* g_log = nullptr;

struct Phases : Component {
    void FixedUpdate() override { g_log->push_back("fixed"); }
    void Update() override {
        g_log->push_back("update");
        // The lambda captures nothing, so its closure may die at the end of this statement while
        // the coroutine is still suspended. Each Update starts a new routine; the one from frame 1
        // logs after the update of frame 2.
        StartRoutine([]() -> Routine {
            co_await NextFrame{};
            g_log->push_back("routine");
        }());
    }
    void LateUpdate() override { g_log->push_back("late"); }
    void OnApplicationPause(bool paused) override { g_log->push_back(paused ? "pause" : "resume"); }
};

}  // namespace

TEST(Frame, RunsThePhasesInOrder) {
    std::vector<std::string> log;
    g_log = &log;
    {
        Engine e;
        e.GetScene().CreateGameObject("x")->AddComponent<Phases>();
        for (auto [phase, name] : {std::pair{Phase::Input, "input"},
                                   {Phase::PhysicsStep, "physics"},
                                   {Phase::Tweens, "tweens"},
                                   {Phase::Animate, "animate"},
                                   {Phase::PostLate, "postlate"},
                                   {Phase::Render, "render"}}) {
            e.AddHook(phase, [&log, n = name] { log.push_back(n); });
        }
        e.Frame(0.02f);
        e.Frame(0.02f);
        EXPECT_EQ(log, (std::vector<std::string>{"resume", "input",   "fixed",   "physics",  "update",
                                                 "tweens", "animate", "late",    "postlate", "render",  //
                                                 "input",  "fixed",   "physics", "update",   "routine",
                                                 "tweens", "animate", "late",    "postlate", "render"}));
        log.clear();
        e.SetPaused(true);
        e.Frame(0.02f);
        e.SetPaused(false);
        EXPECT_EQ(log, (std::vector<std::string>{"pause", "resume"})) << "no frame runs while paused";
    }
    g_log = nullptr;
}

TEST(Frame, FixedStepIsTwentyMillisecondsOfGameTime) {
    Engine e;
    int steps = 0;
    e.AddHook(Phase::PhysicsStep, [&] { ++steps; });
    for (int i = 0; i < 600; ++i) e.Frame(1.0f / 60);
    // 600 frames of 1/60 s make 10 s, and 10 / 0.02 = 500, so some frames run no fixed step.
    EXPECT_EQ(steps, 500);
    EXPECT_NEAR(Time::GameTime(), 10.0f, 1e-3f);
    EXPECT_EQ(Time::FrameCount(), 600);
}
