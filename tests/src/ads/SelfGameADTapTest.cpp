// The promotion view as a player meets it: the real play scene, headless, driven by the scripted pointer.
#include <string>

#include <gtest/gtest.h>

#include "ads/PromoLink.h"
#include "ads/SelfADController.h"
#include "ads/SelfGameAD.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/video/VideoPlayer.h"
#include "scenario/ScenarioFixture.h"

namespace {

class SelfGameADTap : public scenario::ScenarioFixture {
protected:
    SelfGameAD* View() {
        auto* placement = dynamic_cast<SelfADController*>(GlobalHandle::SelfADController());
        return placement ? placement->currentAD.Get() : nullptr;
    }
    /// "tap X Y" on the centre of the view's pressable plate, in screen pixels.
    std::string TapOnView() {
        auto* plate = View()->gameObject().GetComponentInChildren<engine::Button>();
        glm::vec2 c = plate->gameObject().GetComponent<engine::RectTransform>()->ScreenRectangle().Center();
        return "tap " + std::to_string(c.x) + " " + std::to_string(c.y) + "\nwait 0.2\n";
    }
};

TEST_F(SelfGameADTap, ATapOnTheViewOpensItsGamesStorePage) {
    engine->Frame(kFrame);
    ASSERT_NE(View(), nullptr);
    ASSERT_TRUE(View()->videoPlayer->isPlaying());
    const std::string package = View()->StorePath;
    std::string error;
    ASSERT_TRUE(RunText(TapOnView(), error)) << error;
    ASSERT_EQ(Of("open_address").size(), 1u);
    EXPECT_EQ(Of("open_address")[0]["address"], "market://details?id=" + package);
    EXPECT_EQ(bridge->calls.back().method, "PlayEventInfo");
    // The view stays up (and keeps playing) until help.
    ASSERT_NE(View(), nullptr);
    EXPECT_TRUE(View()->videoPlayer->isPlaying());
}

TEST_F(SelfGameADTap, TheHelpButtonTakesTheViewAway) {
    engine->Frame(kFrame);
    ASSERT_NE(View(), nullptr);
    std::string error;
    ASSERT_TRUE(RunText("tap @help\nwait 0.5\n", error)) << error;
    EXPECT_EQ(View(), nullptr);
    EXPECT_TRUE(Of("open_address").empty());
}

}  // namespace
