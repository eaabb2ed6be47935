#include "ads/SelfADController.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "ads/SelfGameAD.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/net/HttpRequest.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/RectTransform.h"
#include "game/GlobalHandle.h"
#include "online/Web.h"
#include "storage/SQL.h"

namespace {

bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// The player's ads flag; the promotion shows and refreshes only when it is exactly 1.
int AdsFlag() {
    int showAD = 0;
    if (::SQL* sql = GlobalHandle::SQL()) {
        (void)sql->GetPlayerStar([&showAD](int, int flag) { showAD = flag; });
    }
    return showAD;
}

// A run killed mid-download leaves its temporary file beside the final name; the next attempt clears it.
void RemoveStaleParts(const std::string& savePath) {
    const std::filesystem::path target(savePath);
    const std::string prefix = target.filename().string() + ".part-";
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(target.parent_path(), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (it->path().filename().string().rfind(prefix, 0) == 0) {
            std::error_code removeError;
            std::filesystem::remove(it->path(), removeError);
        }
    }
}

}  // namespace

void SelfADController::Awake() {
    if (webUrl.empty()) webUrl = engine::BuildSettings::PromoServerUrl();
    if (AdsFlag() == 1) RequestOnlineAD();
    currentShowAD = engine::Prefs::GetInt(kSelfGameShowADKey, 0);
    const std::string stored = engine::Prefs::GetString(kSelfGameDataKey);
    if (!stored.empty() && WebADBack(stored)) return;
    // Unreadable stored data (an older build's) would break the promotion at every start: the default
    // takes its place.
    if (!stored.empty()) engine::Log("SelfADController: the stored promotion data does not read; using the default");
    if (!defaultData.empty()) WebADBack(defaultData);
}

void SelfADController::RequestOnlineAD() { StartRoutine(RequestWebAD()); }

engine::Routine SelfADController::RequestWebAD() {
    if (webUrl.empty()) {
        engine::Log(
            "SelfADController: no promotion server address (the build's CP_PROMO_SERVER_URL or --promo-server)");
        co_return;
    }
    const long long T = clock ? clock() : Web::LocalClockSeconds();
    engine::net::Form form = {{"CurrentTime", std::to_string(T)},
                              {"GameID", GameKey},
                              {"MD5", Web::Sign(T, "", engine::BuildSettings::kPromoSignSuffix)}};
    engine::net::HttpRequest request = engine::net::HttpRequest::PostForm(webUrl, form);
    engine::WaitUntil finished = request.Finished();
    co_await finished;
    const engine::net::HttpResult& result = request.Result();
    if (!result.ok) {
        // No network: the list in use stays.
        engine::Log("SelfADController: promotion refresh failed: " + result.error);
        co_return;
    }
    WebADBack(result.body);
}

bool SelfADController::WebADBack(const std::string& webStr) {
    std::optional<PromoList> list = ReadPromoData(webStr, engine::Device::DataFolder());
    if (!list) {
        engine::Log("SelfADController: dropped promotion data of " + std::to_string(webStr.size()) +
                    " bytes that is not Base64 JSON");
        return false;
    }
    engine::Prefs::SetString(kSelfGameDataKey, webStr);
    adList = std::move(list->adList);
    if (fetchVideos) {
        for (std::size_t i = 0; i < adList.size(); ++i) StartRoutine(DownloadMp4(list->urls[i], adList[i].ADVideo));
    }
    return true;
}

engine::Routine SelfADController::DownloadMp4(std::string Url, std::string SavePath) {
    // A file once present is kept for good; a built-in clip takes the place of the download.
    if (FileExists(SavePath) || !PromoBuiltInClip(clipFolder, SavePath).empty()) co_return;
    // A list rebuilt while a download runs must not start a second one to the same file.
    if (!downloading_.insert(SavePath).second) co_return;
    RemoveStaleParts(SavePath);
    engine::Log("DownLoadMp4:" + Url);
    // Written beside the final name and renamed when whole: a broken transfer leaves no file.
    engine::net::HttpRequest request = engine::net::HttpRequest::GetToFile(Url, SavePath, kDownloadTimeoutSeconds);
    engine::WaitUntil finished = request.Finished();
    co_await finished;
    downloading_.erase(SavePath);
    // A failed one is tried again at the next rebuild of the list.
    if (!request.Result().ok) engine::Log("SelfADController: download failed: " + request.Result().error);
}

void SelfADController::RegADShowLayer(engine::RectTransform* adParent, float xPos, float yPos) {
    lastSaveTrans.Reset(adParent ? &adParent->transform() : nullptr);
    lastPos = {xPos, yPos};
    if (AdsFlag() != 1) return;
    inShowADFun = ++runs_;
    StartRoutine(BeginShowAD(lastSaveTrans, lastPos, inShowADFun));
}

void SelfADController::RemoveADLayer() {
    inShowADFun = 0;
    lastSaveTrans.Reset();
    if (currentAD) gameObject().scene().Destroy(&currentAD->gameObject());
    currentAD.Reset();
}

engine::Routine SelfADController::BeginShowAD(engine::Ref<engine::Transform> adParent, glm::vec2 pos, int run) {
    // 1. After this frame's layout.
    co_await engine::EndOfFrame{};
    if (inShowADFun != run) co_return;
    // 2. A new view hangs on `pos` of the parent; a placed one is reused where it is.
    if (!currentAD) {
        if (!adParent || !AdShowObj) {
            engine::Log("SelfADController: no parent or no view template to place");
            inShowADFun = 0;
            co_return;
        }
        engine::GameObject* view = gameObject().scene().Instantiate(AdShowObj, adParent.Get());
        SelfGameAD* ad = view ? view->GetComponent<SelfGameAD>() : nullptr;
        if (!ad) {
            engine::Log("SelfADController: the view template has no SelfGameAD");
            if (view) gameObject().scene().Destroy(view);
            inShowADFun = 0;
            co_return;
        }
        if (auto* rect = view->GetComponent<engine::RectTransform>()) rect->SetAnchors(pos);
        engine::Ref<SelfADController> self(this);
        ad->onVideoFailed = [self] {
            if (self) self->VideoFailed();
        };
        currentAD.Reset(ad);
    }
    // 3. The list may still be on its way.
    while (adList.empty()) {
        co_await engine::WaitSeconds{1.0f};
        if (inShowADFun != run) co_return;
    }
    // 4-5. This placement's game, and the turn passed on.
    failedInRow_ = 0;
    ShowTurnAD();
    inShowADFun = 0;
}

void SelfADController::ShowTurnAD() {
    const int count = static_cast<int>(adList.size());
    if (!currentAD || count == 0) return;
    // A stored index from a longer list wraps into this one.
    const int index = ((currentShowAD % count) + count) % count;
    currentShowAD = (index + 1) % count;
    engine::Prefs::SetInt(kSelfGameShowADKey, currentShowAD);
    currentAD->SetShowGifAD(adList[index]);
}

void SelfADController::VideoFailed() {
    // Every game's video failed in a row: the view stays hidden rather than cycling for ever.
    if (++failedInRow_ >= static_cast<int>(adList.size())) {
        engine::Log("SelfADController: no video of the " + std::to_string(adList.size()) + " games plays");
        return;
    }
    ShowTurnAD();
}
