// The shipped AdBridge's banner layout, against the android stand-ins: the banner keeps to the bottom
// edge of the window's safe area, as the desktop draws it, following the insets as they change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestJvm.h"

namespace {

constexpr int kMatchParent = -1, kWrapContent = -2;
constexpr int kBottomCentred = 0x50 | 0x01;  // Gravity.BOTTOM | Gravity.CENTER_HORIZONTAL

std::string Params(int left, int top, int right, int bottom) {
    return "params " + std::to_string(kMatchParent) + " " + std::to_string(kWrapContent) +
           " gravity=" + std::to_string(kBottomCentred) + " margins " + std::to_string(left) + "," +
           std::to_string(top) + "," + std::to_string(right) + "," + std::to_string(bottom);
}

TEST(AdLayout, TheBannerSitsOnTheSafeAreasBottomEdgeAndFollowsTheInsets) {
    const std::vector<std::string> lines =
        testjvm::RunShippedProbe("AdLayoutProbe", "anchor",
                                 {
                                     // A phone with a notch at the top and a gesture bar at the bottom.
                                     "status 0,110,0,0",
                                     "bars 0,0,0,64",
                                     "cutout 0,110,0,0",
                                     "apply",
                                     // Turned: the cutout on the left, the navigation bar on the right.
                                     "bars 0,0,126,0",
                                     "cutout 88,0,0,0",
                                     "apply",
                                     // The bars hidden, a keyboard up: the keyboard does not lift the banner.
                                     "keyboard 0,0,0,900",
                                     "apply",
                                     // Rounded corners reported as a bottom cutout.
                                     "cutout 40,0,40,32",
                                     "bars 0,0,0,24",
                                     "apply",
                                 });
    EXPECT_EQ(lines, (std::vector<std::string>{
                         Params(0, 0, 0, 0),                    // before the window's insets are known
                         Params(0, 0, 0, 64) + " passed on",    // above the gesture bar, the notch ignored
                         Params(88, 0, 126, 0) + " passed on",  // inside the cutout and the bar
                         Params(0, 0, 0, 0) + " passed on",     // nothing to keep clear of
                         Params(40, 0, 40, 32) + " passed on",  // the larger of the two bottoms
                     }));
}

}  // namespace
