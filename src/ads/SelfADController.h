#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "ads/PromoList.h"
#include "ads/PromoShowLayer.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

class SelfGameAD;
namespace engine {
class Transform;
}

/// The cross-promotion on the hub's "SelfAD" child: keeps the list of promoted games (restored from
/// "SelfGameData" or the built-in default, refreshed from the promotion server when the ads flag is 1),
/// downloads each game's video into the data folder, and places the view showing the games in turn
/// across views and runs ("SelfGameShowAD"). A reply that does not read as promotion data is dropped and
/// never replaces the stored list.
class SelfADController : public PromoShowLayer {
public:
    static constexpr const char* kSelfGameDataKey = "SelfGameData";
    /// Time-out of one video download, in seconds.
    static constexpr double kDownloadTimeoutSeconds = 30.0;

    /// Index of the next entry to show; read from "SelfGameShowAD" when created.
    int currentShowAD = 0;
    /// The games shown, in the order of the data.
    std::vector<PromoEntry> adList;
    /// Template of the view, instantiated on demand.
    engine::Template AdShowObj;
    /// The view currently placed; empty when none.
    engine::Ref<SelfGameAD> currentAD;
    /// This game's ID at the promotion server.
    std::string GameKey = "Fight";
    /// Address of the promotion endpoint (the build's, or --promo-server); "" when there is none.
    std::string webUrl;
    /// Parent the view is placed under; empty after removal.
    engine::Ref<engine::Transform> lastSaveTrans;
    /// The view's anchor, as fractions of the parent.
    glm::vec2 lastPos{0.0f};
    /// The running placement routine's number; 0 when none runs.
    int inShowADFun = 0;

    /// The built-in promotion data (Base64 JSON), set with the template.
    std::string defaultData;
    /// Folder of the built-in clips; a video found there is never downloaded.
    std::string clipFolder;
    /// False: lists are kept without fetching their videos (runs with no network at all).
    bool fetchVideos = true;
    /// Seconds on the local wall clock, as the game server's requests use; tests replace it.
    std::function<long long()> clock;

    void Awake() override;
    void RegADShowLayer(engine::RectTransform* adParent, float xPos, float yPos) override;
    void RemoveADLayer() override;
    /// Asks the promotion server for a new list now.
    void RequestOnlineAD();

    /// Takes promotion data (a reply or the stored text): when it reads, stores it under "SelfGameData",
    /// rebuilds the list (empty unless "State" is "0") and starts the missing downloads. Data that is not
    /// Base64 or not a JSON object is logged and dropped, the list and the stored text stay. True when taken.
    bool WebADBack(const std::string& webStr);
    /// Shows the entry whose turn it is in the placed view and passes the turn on.
    void ShowTurnAD();
    /// Videos being downloaded now (their local paths).
    const std::set<std::string>& Downloading() const { return downloading_; }

private:
    engine::Routine RequestWebAD();
    engine::Routine DownloadMp4(std::string Url, std::string SavePath);
    engine::Routine BeginShowAD(engine::Ref<engine::Transform> adParent, glm::vec2 pos, int run);
    /// The shown game's video did not play: the next game takes the view.
    void VideoFailed();
    int runs_ = 0;
    int failedInRow_ = 0;
    std::set<std::string> downloading_;
};
