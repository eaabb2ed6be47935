#include "ads/SelfGameAD.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "ads/PromoLink.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"
#include "platform/android/NativeCall.h"

namespace {

bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Outside text in a log line: bounded.
std::string Clipped(const std::string& text) { return text.size() > 80 ? text.substr(0, 80) + "..." : text; }

}  // namespace

void SelfGameAD::Awake() {
    ChangeShowState(false);
    transform().SetLocalScale(glm::vec3(0.85f));
}

void SelfGameAD::ChangeShowState(bool isShowInfo) {
    for (const engine::Ref<engine::GameObject>& part : allBlockItem) {
        if (part) part->SetActive(isShowInfo);
    }
}

void SelfGameAD::SetShowGifAD(const PromoEntry& item) {
    // 1. The previous game's video goes first.
    if (videoPlayer) videoPlayer->Stop();
    // 2. Labels and the package of the store link.
    if (adName) adName->text = item.GameName;
    StorePath = item.StoreApp;
    if (adTitle) adTitle->text = item.ADWord;
    // 3. Hidden until the new video plays.
    ChangeShowState(false);
    // 4. A new video routine; the old one sees its number change and ends.
    showVideo = ++runs_;
    StartRoutine(toShowVideo(item.ADVideo, showVideo));
}

engine::Routine SelfGameAD::toShowVideo(std::string path, int run) {
    // 1. A built-in clip takes the place of the file; 2-3. else the file, once it has been written.
    std::string source = PromoBuiltInClip(clipFolder, path);
    const bool builtIn = !source.empty();
    if (!builtIn) {
        while (!FileExists(path)) {
            co_await engine::WaitSeconds{0.1f};
            if (showVideo != run) co_return;
        }
        source = path;
    }
    if (!videoPlayer) {
        showVideo = 0;
        co_return;
    }
    // 4. Looping playback; a file that does not decode is skipped.
    videoPlayer->url = source;
    videoPlayer->isLooping = true;
    if (!videoPlayer->Play()) {
        engine::Log("SelfGameAD: skipped the video " + Clipped(path));
        showVideo = 0;
        if (onVideoFailed) {
            // The next game comes on a later frame, so a list of broken videos never loops in one.
            auto next = onVideoFailed;
            Invoke(0.0f, std::move(next));
        }
        co_return;
    }
    ChangeShowState(true);
    if (!builtIn) engine::Log("C");
    showVideo = 0;
    engine::Log("D");
}

void SelfGameAD::Btn_ClickAD() {
    NativeCall::Instance().PlayEventInfo("ToGetShowAD", StorePath);
    // The package comes from the promotion server: only a real package name makes a store address.
    if (!IsValidPackageName(StorePath)) {
        engine::Log("SelfGameAD: no store link for the package name \"" + Clipped(StorePath) + "\"");
        return;
    }
    PromoLink::Open(kStoreLinkPrefix + StorePath);
}
