/*
 * Checks the hub that outlives scene reloads, the services found through it, and the calls the
 * game makes on it: delayed calls, vibration and overlays. Each fixture test begins with
 * StartGame, then moves time with RunSeconds or rebuilds the scene with Reload, so that lifetimes
 * can be told apart. Native calls land in a recording bridge, which the tests read or clear
 * instead of using a device.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameController.h"
#include "game/GameDefine.h"
#include "game/GlobalHandle.h"
#include "online/PlatformMessage.h"
#include "online/Web.h"
#include "storage/SQL.h"
#include "support/GameFixture.h"
#include "ui/GameAlertLayer.h"
#include "ui/GameTipLayer.h"

namespace {

// An empty component that serves only as the owner of a delayed call, so that its lifetime is
// entirely in the test's hands.
struct Owner : engine::Component {};

class GlobalHandleTest : public testsupport::GameFixture {};

}  // namespace

TEST_F(GlobalHandleTest, OneHubAcrossReloadsWithItsServicesInOrder) {
    // The lookups must give null before a hub exists rather than create one, so callers have to
    // allow for null this early.
    EXPECT_EQ(GlobalHandle::Instance(), nullptr) << "nothing before the hub exists";
    EXPECT_EQ(GlobalHandle::SQL(), nullptr);
    StartGame();
    GlobalHandle* hub = GlobalHandle::Instance();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->gameObject().tag, "GlobalSingle");
    EXPECT_EQ(hub->needShowAD, 0) << "known only before the first frame";
    ASSERT_NE(GlobalHandle::SQL(), nullptr);
    ASSERT_NE(GlobalHandle::GameDefine(), nullptr);
    ASSERT_NE(GlobalHandle::PlatformMessage(), nullptr);
    ASSERT_NE(GlobalHandle::Web(), nullptr);
    EXPECT_EQ(GlobalHandle::GameDefine()->GetCurrentLevel(), -1000) << "the database was ready for the sequence";

    RunSeconds(0.1f);
    // The build's ads setting, whichever it is: 1 shows full-screen ads, anything else never.
    const bool adsOn = CP_SHOW_AD == 1;
    EXPECT_EQ(hub->needShowAD, adsOn ? 1 : -1);
    EXPECT_FALSE(engine::Device::ScreenSleepAllowed());
    // The server client asks the plug-in too (device type, country); the ads setting is reported once.
    auto adsInfo = [&] {
        // Filters the recorded calls anew each time it is called, so the same helper can show
        // after the reloads that no second report was made.
        std::vector<DesktopBridge::Call> out;
        for (auto& c : bridge->calls) {
            if (c.method == "RegPlayOpenADinfo") out.push_back(c);
        }
        return out;
    };
    ASSERT_EQ(adsInfo().size(), 1u);
    EXPECT_EQ(adsInfo()[0].args, (std::vector<std::string>{adsOn ? "YES" : "NO"}));

    // Counted before the reloads: a reload that left old objects behind, or added a second hub,
    // would raise this number.
    size_t roots = Scene().RootObjects().size();
    for (int i = 0; i < 5; ++i) Reload();
    EXPECT_EQ(Scene().FindGameObjectsWithTag("GlobalSingle").size(), 1u);
    EXPECT_EQ(GlobalHandle::Instance(), hub);
    EXPECT_EQ(adsInfo().size(), 1u) << "start-up steps run once";
    EXPECT_EQ(Scene().RootObjects().size(), roots) << "a reload rebuilds the same scene beside the one hub";
}

TEST_F(GlobalHandleTest, LookupNoticesADestroyedService) {
    StartGame();
    ::PlatformMessage* first = GlobalHandle::PlatformMessage();
    // Taken while the component is alive, because first must not be used after the next line. Only
    // the component is destroyed; its game object stays and takes the replacement.
    engine::GameObject& child = first->gameObject();
    Scene().DestroyImmediate(first);
    // The lookup must not hand out a stale pointer, and it has to find the component added later
    // to the same object.
    EXPECT_EQ(GlobalHandle::PlatformMessage(), nullptr);
    auto* replacement = child.AddComponent<::PlatformMessage>();
    EXPECT_EQ(GlobalHandle::PlatformMessage(), replacement);
}

TEST_F(GlobalHandleTest, DelayCallOwnerRules) {
    StartGame();
    GlobalHandle* hub = GlobalHandle::Instance();
    int onScene = 0, onHub = 0, onDead = 0, zero = 0;
    // The GameController belongs to the scene, so the reload destroys it while the call is still
    // waiting.
    engine::Ref<engine::Component> owner(Scene().Find("GameController")->GetComponent<GameController>());
    hub->DelayCall(
        0.2f, [&] { ++onScene; }, owner);
    hub->DelayCall(0.2f, [&] { ++onHub; });
    // Even a zero delay waits for a later frame, so a caller can finish its own work before the
    // callback runs.
    hub->DelayCall(0.0f, [&] { ++zero; });
    EXPECT_EQ(zero, 0) << "never called within DelayCall";
    hub->DelayCall(0.2f, {});  // empty: nothing

    Reload();  // within 0.2 s: the scene's routine dies with its owner
    RunSeconds(0.3f);
    EXPECT_EQ(onScene, 0);
    EXPECT_EQ(onHub, 1) << "runs on the hub, across the reload";
    EXPECT_EQ(zero, 1);

    // An owner already destroyed when the call is made: the hub runs it.
    auto* gone = Scene().CreateGameObject("tmp")->AddComponent<Owner>();
    // The reference is made while the owner lives and then outlasts it. An owner already dead when
    // DelayCall is made hands the call to the hub, whereas one that dies during the wait takes the
    // call with it.
    engine::Ref<engine::Component> goneRef(gone);
    Scene().DestroyImmediate(&gone->gameObject());
    hub->DelayCall(
        0.1f, [&] { ++onDead; }, goneRef);
    RunSeconds(0.2f);
    EXPECT_EQ(onDead, 1);

    // A live owner that stays: runs once, after the time.
    int once = 0;
    auto* keep = Scene().CreateGameObject("keep")->AddComponent<Owner>();
    hub->DelayCall(
        0.5f, [&] { ++once; }, keep);
    // The checks fall at 0.4 s, before the 0.5 s delay ends, at 0.6 s, after it, and a second
    // later, to show that the call does not repeat.
    RunSeconds(0.4f);
    EXPECT_EQ(once, 0);
    RunSeconds(0.2f);
    EXPECT_EQ(once, 1);
    RunSeconds(1.0f);
    EXPECT_EQ(once, 1);
}

// The record drops its oldest entries. With N kept calls, the numbers left run from 1000 - N at
// the front to 999 at the back.
TEST(DesktopBridgeTest, KeepsOnlyTheLastCallsOfALongRun) {
    DesktopBridge bridge;
    for (int i = 0; i < 1000; ++i) bridge.CallStatic("PhoneVibration", {std::to_string(i)}, true);
    ASSERT_EQ(bridge.calls.size(), DesktopBridge::kKeptCalls);
    EXPECT_EQ(bridge.calls.front().args, (std::vector<std::string>{std::to_string(1000 - DesktopBridge::kKeptCalls)}));
    EXPECT_EQ(bridge.calls.back().args, (std::vector<std::string>{"999"}));
}

TEST_F(GlobalHandleTest, VibrationSwitchIsPersistent) {
    StartGame();
    RunSeconds(0.05f);
    GlobalHandle* hub = GlobalHandle::Instance();
    // Start-up makes native calls of its own; clearing them lets the test count only the vibration
    // calls.
    bridge->calls.clear();
    EXPECT_TRUE(hub->GettVibrationState()) << "a fresh install vibrates";
    hub->PhoneVibration("1");
    ASSERT_EQ(bridge->calls.size(), 1u);
    EXPECT_EQ(bridge->calls[0].method, "PhoneVibration");
    EXPECT_EQ(bridge->calls[0].args, (std::vector<std::string>{"1"}));

    hub->SetVibrationState(false);
    EXPECT_EQ(engine::Prefs::GetString("PhoneVibration"), "OFF");
    hub->PhoneVibration("1");
    // The count stays at 1 from the earlier call, so the switch is applied before the bridge is
    // reached.
    EXPECT_EQ(bridge->calls.size(), 1u) << "switched off: no native call";
    StartGame();  // a new run reads the stored switch
    EXPECT_FALSE(GlobalHandle::Instance()->GettVibrationState());
    GlobalHandle::Instance()->SetVibrationState(true);
    EXPECT_EQ(engine::Prefs::GetString("PhoneVibration"), "ON");
    // Any stored text other than OFF reads as on, which also covers a fresh install with nothing
    // stored.
    engine::Prefs::SetString("PhoneVibration", "garbage");
    EXPECT_TRUE(GlobalHandle::Instance()->GettVibrationState()) << "only exactly OFF is off";
}

// Collects the live components of type T, including derived types.
template <class T>
std::vector<T*> Live(engine::Scene& scene) {
    std::vector<T*> out;
    for (engine::Component* c : scene.LiveComponents()) {
        // An object marked for destruction can still be listed until it is really removed, so a
        // pending component or game object is left out. Otherwise an overlay that has just closed
        // would still be counted.
        if (auto* t = dynamic_cast<T*>(c); t && !c->IsDestroyPending() && !c->gameObject().IsDestroyPending())
            out.push_back(t);
    }
    return out;
}

// The hub's overlay calls put up the real overlays of the game, on top of the play scene.
TEST_F(GlobalHandleTest, TipAlertAndWaitComeUpThroughTheHub) {
    StartGame();
    RunSeconds(0.1f);
    GlobalHandle* hub = GlobalHandle::Instance();
    ASSERT_NE(hub, nullptr);

    int removed = 0;
    // The tip is looked up without running a frame, so ShowTip has to create the layer and set its
    // text before it returns.
    hub->ShowTip("Saved", [&] { ++removed; });
    std::vector<GameTipLayer*> tips = Live<GameTipLayer>(Scene());
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0]->nodeTipText->text, "Saved");
    RunSeconds(2.0f);
    EXPECT_EQ(removed, 1) << "the tip removes itself and reports it";
    EXPECT_TRUE(Live<GameTipLayer>(Scene()).empty());

    int answers = 0;
    bool answer = false;
    // Counts the answers as well as keeping the last one, so a callback made twice for one click
    // would show up.
    hub->ShowAlert("Really?", "Yes", "No", [&](bool sure) {
        ++answers;
        answer = sure;
    });
    std::vector<GameAlertLayer*> alerts = Live<GameAlertLayer>(Scene());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->showContent->text, "Really?");
    EXPECT_EQ(alerts[0]->sureText->text, "Yes");
    EXPECT_EQ(alerts[0]->calcelText->text, "No");
    RunSeconds(0.5f);
    // Clicks the button directly instead of through the pointer, so this covers the answer's path
    // and not the hit test on screen.
    alerts[0]->sureBtnTrnas->gameObject().GetComponent<engine::Button>()->Click();
    RunSeconds(0.1f);
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(answer);

    hub->ShowWait();
    RunSeconds(0.1f);
    EXPECT_EQ(Scene().FindGameObjectsWithTag("LoadWait").size(), 1u);
}
