/*
 * Feeds scripted pointer frames to a TouchControl component and compares the callbacks it fires
 * with an expected list of texts. Mouse and Fingers each overwrite nextFrame and run one engine
 * frame; the pointer source hands that frame to the engine, and the registered callbacks append to
 * calls. A test is therefore a sequence of frames followed by one comparison.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Pointer.h"
#include "input/TouchControl.h"
#include "support/FreshContext.h"

namespace {

// Frames are handed in one by one; the adapter's calls are recorded as text.
class TouchFixture : public ::testing::Test {
protected:
    testsupport::FreshContext fresh;  // first: everything below runs in it

    TouchFixture() {
        engine::Pointer::SetSource(std::make_unique<engine::FunctionPointerSource>(
            [this](const engine::PointerFrame&, engine::PointerFrame& next) { next = nextFrame; }));
        engine::Pointer::Attach(eng);
        touch = eng.GetScene().CreateGameObject("Touch")->AddComponent<TouchControl>();
        touch->RegTouchBeginCall([this](glm::vec2 p) { calls.push_back("press " + Text(p)); });
        touch->RegTouchCall([this](glm::vec2 d) { calls.push_back("move " + Text(d)); });
        touch->RegTouchEndCall([this] { calls.push_back("release"); });
        eng.Frame(1.0f / 60.0f);  // starts the component
        // Drops whatever the start-up frame produced, so a test sees only the frames it feeds in
        // itself.
        calls.clear();
    }
    // Casting to int cuts off fractions, so the tests use whole-number coordinates.
    static std::string Text(glm::vec2 v) { return std::to_string(int(v.x)) + "," + std::to_string(int(v.y)); }
    void Mouse(bool down, bool up, bool held, glm::vec2 p) {
        // Starts from a default frame, otherwise touches or flags of the previous call would leak
        // into this one.
        nextFrame = {};
        nextFrame.buttonDown = down;
        nextFrame.buttonUp = up;
        nextFrame.buttonHeld = held;
        nextFrame.position = p;
        eng.Frame(1.0f / 60.0f);
    }
    void Fingers(std::vector<engine::Touch> touches) {
        nextFrame = {};
        nextFrame.touches = std::move(touches);
        if (!nextFrame.touches.empty()) nextFrame.position = nextFrame.touches.front().position;
        eng.Frame(1.0f / 60.0f);
    }

    // Declared after fresh, so the engine is destroyed while that context still exists.
    engine::Engine eng;
    TouchControl* touch = nullptr;
    engine::PointerFrame nextFrame;
    std::vector<std::string> calls;
};

TEST_F(TouchFixture, PressGivesThePositionAndMovesGiveDeltasFromIt) {
    Mouse(true, false, true, {100, 200});
    // 110-100 and 190-200 give 10,-10. The same position again still reports a move of 0,0 while
    // the button is held.
    Mouse(false, false, true, {110, 190});
    Mouse(false, false, true, {110, 190});
    Mouse(false, true, false, {300, 300});
    Mouse(false, false, false, {400, 400});
    EXPECT_EQ(calls, (std::vector<std::string>{"press 100,200", "move 10,-10", "move 0,0", "release"}));
    EXPECT_EQ(touch->lastTouchPos, glm::vec2(110, 190)) << "a release leaves the last position";
}

TEST_F(TouchFixture, PressAndReleaseInOneFrameDeliverOnlyThePress) {
    Mouse(true, true, false, {50, 60});
    EXPECT_EQ(calls, (std::vector<std::string>{"press 50,60"}));
}

TEST_F(TouchFixture, MovesWithoutACallbackStillTrackThePointer) {
    touch->touchCallFun = nullptr;
    Mouse(true, false, true, {0, 0});
    // Nobody hears this move, yet it becomes the new reference: the next delta is 45-40, 50-40,
    // not 45,50.
    Mouse(false, false, true, {40, 40});
    touch->RegTouchCall([this](glm::vec2 d) { calls.push_back("move " + Text(d)); });
    Mouse(false, false, true, {45, 50});
    EXPECT_EQ(calls, (std::vector<std::string>{"press 0,0", "move 5,10"}));
}

TEST_F(TouchFixture, OnlyTheFirstFingerCounts) {
    using P = engine::TouchPhase;
    Fingers({{0, {10, 10}, P::Began}});
    // Unlike a held mouse, a stationary finger reports no zero move.
    Fingers({{0, {10, 10}, P::Stationary}, {1, {500, 500}, P::Began}});
    Fingers({{0, {15, 10}, P::Moved}, {1, {520, 500}, P::Moved}});
    Fingers({{0, {15, 10}, P::Canceled}});
    Fingers({{0, {15, 10}, P::Ended}});
    EXPECT_EQ(calls, (std::vector<std::string>{"press 10,10", "move 5,0", "release"}))
        << "a second finger gives no press, a resting finger no move, a cancel no release";
}

}  // namespace
