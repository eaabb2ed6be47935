/*
 * Checks when coroutines started on a component resume, how they nest, and that they end with
 * their owner. StartRoutine runs a routine at once up to its first wait, and later Engine::Frame
 * calls resume it. Most tests let the routine write to locals of the test through references or
 * pointers and then step frames of fixed length.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60;

struct Host : Component {};

// Reports through its destructor that the coroutine frame holding it was freed, which works even
// if the body never reaches its end.
struct Flag {
    bool* set;
    ~Flag() { *set = true; }
};

Routine Waits(std::vector<std::string>& log) {
    log.push_back("start@" + std::to_string(Time::FrameCount()));
    co_await NextFrame{};
    log.push_back("next@" + std::to_string(Time::FrameCount()));
    co_await WaitSeconds{0.1f};
    log.push_back("sec@" + std::to_string(Time::FrameCount()));
    co_await EndOfFrame{};
    log.push_back("end@" + std::to_string(Time::FrameCount()));
}

Routine Inner(std::vector<std::string>& log) {
    log.push_back("inner");
    co_await NextFrame{};
    log.push_back("inner done");
}

Routine Outer(std::vector<std::string>& log) {
    co_await Inner(log);
    log.push_back("outer");
}

Routine Guarded(bool* resumed, bool* destroyed) {
    Flag flag{destroyed};
    co_await WaitSeconds{0.2f};
    *resumed = true;
}

}  // namespace

TEST(Routine, WaitsResumeInTheRightFrames) {
    Engine e;
    Host* host = e.GetScene().CreateGameObject("h")->AddComponent<Host>();
    std::vector<std::string> log;
    e.Frame(kDt);  // frame 1
    host->StartRoutine(Waits(log));
    EXPECT_EQ(log, (std::vector<std::string>{"start@1"})) << "runs at once up to its first wait";
    for (int i = 0; i < 10; ++i) e.Frame(kDt);
    // next frame: 2; 0.1 s after frame 2 (t = 2/60) is t >= 8/60, frame 8; end of the same frame.
    EXPECT_EQ(log, (std::vector<std::string>{"start@1", "next@2", "sec@8", "end@8"}));
    // A routine that has run to its end no longer counts.
    EXPECT_EQ(e.Routines().Count(), 0);
}

TEST(Routine, NestedRoutinesRunInnerToItsEndFirst) {
    Engine e;
    Host* host = e.GetScene().CreateGameObject("h")->AddComponent<Host>();
    std::vector<std::string> log;
    host->StartRoutine(Outer(log));
    // Outer enters Inner without a frame of delay, so Inner has already logged when StartRoutine
    // returns.
    EXPECT_EQ(log, (std::vector<std::string>{"inner"}));
    e.Frame(kDt);
    e.Frame(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"inner", "inner done", "outer"}));
}

TEST(Routine, WaitUntilChecksFromTheNextFrame) {
    Engine e;
    Host* host = e.GetScene().CreateGameObject("h")->AddComponent<Host>();
    // The condition holds from the start, so done staying false shows that the first check waits
    // for a frame.
    bool open = true, done = false;
    host->StartRoutine([](bool& o, bool& d) -> Routine {
        WaitUntil opened{[&o] { return o; }};
        co_await opened;
        d = true;
    }(open, done));
    EXPECT_FALSE(done);
    e.Frame(kDt);
    EXPECT_TRUE(done);
}

// A member routine whose predicates own heap captures: each capture is freed once, when its wait ends
// (the sanitizer build catches a double free here).
struct Poller : Component {
    int polls = 0, done = 0;
    bool open = false;
    std::string seen;
    Routine Polls(std::string label) {
        // The 40 dots make the string too long for the small-string buffer of the common standard
        // libraries, so the capture owns heap memory.
        std::string local = label + std::string(40, '.');
        WaitUntil opened{[this, local] {
            ++polls;
            return open;
        }};
        co_await opened;
        seen = local;
        // polls is shared by all routines on this component, so their combined count ends this
        // wait.
        WaitUntil polled{[this] { return polls > 5; }};
        co_await polled;
        ++done;
    }
};

TEST(Routine, WaitUntilInAMemberRoutineOwnsItsCapturesOnce) {
    Engine e;
    Poller* p = e.GetScene().CreateGameObject("h")->AddComponent<Poller>();
    for (int i = 0; i < 3; ++i) p->StartRoutine(p->Polls("run" + std::to_string(i)));
    for (int f = 0; f < 4; ++f) e.Frame(kDt);
    EXPECT_EQ(p->done, 0);
    p->open = true;
    for (int f = 0; f < 4; ++f) e.Frame(kDt);
    EXPECT_EQ(p->done, 3);
    // All three routines write seen; the value left is that of the one started last, so they
    // resume in start order.
    EXPECT_EQ(p->seen, "run2" + std::string(40, '.'));
}

TEST(Routine, DiesWithItsOwnerAndNeverResumes) {
    Engine e;
    Scene& s = e.GetScene();
    bool resumed = false, destroyed = false;
    GameObject* go = s.CreateGameObject("h");
    go->AddComponent<Host>()->StartRoutine(Guarded(&resumed, &destroyed));
    e.Frame(kDt);
    s.Destroy(go);
    e.Frame(kDt);
    EXPECT_TRUE(destroyed) << "its frame (and locals) are freed with the owner";
    // 30 frames are 0.5 s, well past the 0.2 s wait, so a routine still alive would have resumed
    // by now.
    for (int i = 0; i < 30; ++i) e.Frame(kDt);
    EXPECT_FALSE(resumed);

    // The same routine on a surviving owner resumes.
    bool resumed2 = false, destroyed2 = false;
    s.CreateGameObject("k")->AddComponent<Host>()->StartRoutine(Guarded(&resumed2, &destroyed2));
    // The 0.2 s wait is 12 frames of 1/60 s; the 13th leaves room for rounding.
    for (int i = 0; i < 13; ++i) e.Frame(kDt);
    EXPECT_TRUE(resumed2);
}

TEST(Routine, OwnerDestroyedFromInsideItsOwnRoutine) {
    Engine e;
    Scene& s = e.GetScene();
    GameObject* go = s.CreateGameObject("h");
    bool after = false;
    go->AddComponent<Host>()->StartRoutine([](GameObject* self, bool& a) -> Routine {
        co_await NextFrame{};
        // The owner dies while this body is still running. The body goes on to the next co_await
        // and is dropped there, so nothing after this line may touch self.
        self->scene().DestroyImmediate(self);
        co_await NextFrame{};
        a = true;
    }(go, after));
    for (int i = 0; i < 5; ++i) e.Frame(kDt);
    EXPECT_FALSE(after);
    EXPECT_EQ(e.Routines().Count(), 0);
}
