/*
 * Pushes made-up SDL events into SDL's own queue and checks what the window makes of them: pointer
 * frames on one side, pause and screenshot callbacks on the other. Each test queues its events
 * first and then has PumpEvents take them in. Pointer tests go through Poll, where one call stands
 * for one frame and the frame before is carried along. The focus and key test pumps directly and
 * reads the engine's state and its own counters.
 */
#include <SDL.h>

#include "engine/core/Engine.h"
#include "engine/render/GlFixture.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/Screen.h"

namespace engine {
namespace {

class WindowTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // GoogleTest's skip only leaves the function it is raised in, so without this check a
        // skipped test would go on to use the window here.
        if (IsSkipped()) return;
        window()->PumpEvents();  // drop what the window system sent so far
        source_ = window()->MakePointerSource();
    }
    static void PushButton(Uint32 type, Uint8 button, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        // A mouse id of 0 differs from SDL_TOUCH_MOUSEID, the id SDL gives to mouse events it
        // derives from touches.
        e.button.which = 0;
        SDL_PushEvent(&e);
    }
    static void PushMotion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
    static void PushWindow(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        SDL_PushEvent(&e);
    }
    // One frame of input. The previous result is passed back in, so a button or finger can carry
    // over from call to call; a call with nothing queued is a frame without input.
    PointerFrame Poll() {
        window()->PumpEvents();
        PointerFrame next;
        source_->Poll(last_, next);
        last_ = next;
        return next;
    }
    std::unique_ptr<PointerSource> source_;
    PointerFrame last_;
};

TEST_F(WindowTest, PrimaryButtonIsTheFirstFingerOthersAreIgnored) {
    EXPECT_EQ(Screen::Width(), window()->DrawableSize().x);
    int h = window()->DrawableSize().y;
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 10);
    PointerFrame f = Poll();
    EXPECT_FALSE(f.buttonDown);

    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 200);
    f = Poll();
    EXPECT_TRUE(f.buttonDown);
    EXPECT_TRUE(f.buttonHeld);
    EXPECT_FLOAT_EQ(f.position.x, 100.0f);
    // SDL measures y down from the top edge, the pointer up from the bottom one, so a press at 200
    // is expected at h - 200.
    EXPECT_FLOAT_EQ(f.position.y, static_cast<float>(h - 200));  // from the bottom

    PushMotion(130, 150);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 130, 150);
    f = Poll();
    EXPECT_FALSE(f.buttonDown);
    EXPECT_FALSE(f.buttonUp);
    EXPECT_TRUE(f.buttonHeld);
    EXPECT_FLOAT_EQ(f.position.y, static_cast<float>(h - 150));

    // A release and a new press in one frame both arrive.
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 130, 150);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 140, 150);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 140, 150);
    f = Poll();
    EXPECT_TRUE(f.buttonUp);
    EXPECT_TRUE(f.buttonDown);
    // The last of the three events is a release, so nothing is held although both edges are set.
    EXPECT_FALSE(f.buttonHeld);
    EXPECT_TRUE(f.touches.empty());
}

TEST_F(WindowTest, FirstFingerDrivesThePointerSecondIsIgnored) {
    // SDL gives finger positions as fractions of the window from 0 to 1, with y running down.
    auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    };
    glm::ivec2 size = window()->DrawableSize();
    finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
    finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);
    PointerFrame f = Poll();
    EXPECT_TRUE(f.buttonDown);
    ASSERT_EQ(f.touches.size(), 1u);
    EXPECT_EQ(f.touches[0].phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(f.position.x, 0.5f * static_cast<float>(size.x));
    // 0.25 from the top is 0.75 from the bottom.
    EXPECT_FLOAT_EQ(f.position.y, 0.75f * static_cast<float>(size.y));

    // The second finger moves first, so following whichever finger moved would yield a second
    // touch here.
    finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f);
    finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
    f = Poll();
    ASSERT_EQ(f.touches.size(), 1u);
    EXPECT_EQ(f.touches[0].phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(f.position.y, 0.5f * static_cast<float>(size.y));

    // Nothing was queued, yet the resting finger is still listed.
    f = Poll();
    ASSERT_EQ(f.touches.size(), 1u);
    EXPECT_EQ(f.touches[0].phase, TouchPhase::Stationary);

    finger(SDL_FINGERUP, 8, 0.1f, 0.1f);
    finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
    f = Poll();
    EXPECT_TRUE(f.buttonUp);
    ASSERT_EQ(f.touches.size(), 1u);
    EXPECT_EQ(f.touches[0].phase, TouchPhase::Ended);
    // The ended touch is reported for one frame and gone in the next.
    f = Poll();
    EXPECT_TRUE(f.touches.empty());
}

TEST_F(WindowTest, FocusPausesAndResumesTheEngineAndF12AsksForAScreenshot) {
    Engine engine;
    std::vector<bool> calls;
    window()->onPause = [&](bool paused) { calls.push_back(paused); };
    int shots = 0;
    window()->onScreenshot = [&] { ++shots; };

    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    window()->PumpEvents();
    EXPECT_TRUE(engine.Paused());
    PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    window()->PumpEvents();
    EXPECT_FALSE(engine.Paused());
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F12;
    SDL_PushEvent(&key);
    // SDL_PushEvent copies the event, so the same struct can be changed and sent again. F11 must
    // leave the count at one.
    key.key.keysym.sym = SDLK_F11;
    SDL_PushEvent(&key);
    window()->PumpEvents();
    EXPECT_EQ(shots, 1);
    // Both callbacks hold references to this test's locals, so they are taken off before those go
    // out of scope.
    window()->onPause = nullptr;
    window()->onScreenshot = nullptr;
}

}  // namespace
}  // namespace engine
