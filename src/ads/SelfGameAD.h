#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ads/PromoList.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class GameObject;
class Text;
class VideoPlayer;
}  // namespace engine

/// The promotion view on the play screen: a looping video of one promoted game, its name, its slogan
/// and a press that opens its store page. Its parts stay hidden until the video plays. A video that
/// does not play (missing clip aside: that one is waited for) is logged and handed to `onVideoFailed`,
/// so whoever placed the view can show the next game.
class SelfGameAD : public engine::Component {
public:
    /// The parts hidden until a video is ready.
    std::vector<engine::Ref<engine::GameObject>> allBlockItem;
    engine::Ref<engine::Text> adName;
    engine::Ref<engine::Text> adTitle;
    engine::Ref<engine::VideoPlayer> videoPlayer;
    /// Package name of the game shown.
    std::string StorePath;
    /// The running video routine's number; 0 when none runs.
    int showVideo = 0;

    /// Folder of the built-in clips ("selfClip/"), set with the template.
    std::string clipFolder;
    /// Called (on a later frame) when the entry's video does not play.
    std::function<void()> onVideoFailed;

    /// Shows one entry: labels, package, then its video once it exists.
    void SetShowGifAD(const PromoEntry& item);
    /// The view's button: reports "ToGetShowAD" then opens the store page, for a valid package name only.
    void Btn_ClickAD();
    /// Shows or hides every part in allBlockItem.
    void ChangeShowState(bool isShowInfo);

    void Awake() override;

private:
    /// Plays the built-in clip for `path`, or the file at `path` once it exists (looked for every 0.1 s).
    engine::Routine toShowVideo(std::string path, int run);
    int runs_ = 0;
};
