#pragma once

#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

class GameDefine;
class SQL;
class PlatformMessage;
class Sound;
class AD;
class PromoShowLayer;
class Web;

/// The one persistent service hub. Lives on a top-level object tagged "GlobalSingle" that survives
/// every reload of the play scene; finds its services on its named child objects.
class GlobalHandle : public engine::Component {
public:
    static constexpr const char* kTag = "GlobalSingle";
    static constexpr const char* kVibrationKey = "PhoneVibration";

    /// The hub, or nullptr before it exists (or after it was destroyed).
    static GlobalHandle* Instance();
    static ::GameDefine* GameDefine();
    static ::SQL* SQL();
    static ::PlatformMessage* PlatformMessage();
    static ::Sound* Sound();
    static ::AD* AD();
    /// The cross-promotion on the "SelfAD" child, seen through what the play screen asks of it (the
    /// promotion library stands above this one).
    static PromoShowLayer* SelfADController();
    static ::Web* Web();
    /// The text for `Key` in the device language.
    static std::string GetLocalLanguage(const std::string& Key);

    engine::Template gameTipShow;
    engine::Template gameWaitShow;
    engine::Template gameAlertShow;
    engine::Ref<::Sound> gameSound;
    engine::Ref<::AD> gameAD;
    engine::Ref<::GameDefine> gameDefine;
    engine::Ref<::SQL> gameSQL;
    engine::Ref<::Web> gameWeb;
    engine::Ref<::PlatformMessage> platformMessage;
    engine::Ref<PromoShowLayer> selfAD;
    /// Ads setting: 0 not yet known, 1 full-screen ads are shown, -1 never.
    int needShowAD = 0;

    void Awake() override;
    void Start() override;

    /// Runs `Call` once after `time` seconds of game time, on a routine of `behaviourCall` when it is
    /// alive (dies with it), else of the hub (survives reloads). Never calls back within the call.
    void DelayCall(float time, std::function<void()> Call, engine::Ref<engine::Component> behaviourCall = {});

    /// The overlays, above everything on "LayerTop".
    void ShowTip(const std::string& tipString, std::function<void()> removeCall = {});
    void ShowAlert(const std::string& content, const std::string& sure, const std::string& calcel,
                   std::function<void(bool)> call);
    void ShowWait();
    /// The button click of the hub's sound player, for overlays to play on a press.
    static std::function<void()> ButtonSound();
    /// Plays one of the sound player's effects (silent while the player is switched off or missing).
    static void PlayEffect(void (::Sound::*effect)());
    void HideWait();

    void PhoneVibration(const std::string& level);
    bool GettVibrationState() const;
    void SetVibrationState(bool state);
    /// Saves the current screen as a PNG in the data folder, named after the seconds since start
    /// (the window's runner writes it after the next frame; headless runs only log).
    void ToTakeShot();

    // The full-screen ad pacing and the banner entry points (GlobalHandlePacing.cpp).
    /// Won levels since the last full-screen ad, and its twin that decides the review prompt.
    static constexpr const char* kShowFullADKey = "ShowFullAD";
    static constexpr const char* kCheckShowFullADTimesKey = "CheckShowFullADTimes";
    /// After every win: counts it, starts the review prompt on the win before an ad is due and asks the
    /// player's ads flag once one is due. True when the counters were just made or the flag was asked.
    bool CheckShowFullAD();
    /// 0.4 s later, on the hub: the interstitial when ads are on (the counters reset once it shows, or at
    /// once when ads are off).
    void ShowFullAD();
    /// Starts the ad client's review flow on its own object.
    void ToCheckRate();
    /// Shows the banner once the ads setting is known to be on (checked at most 100 frame ends).
    void LoadShowBannerAD();
    void RemoveBannerAD();

private:
    template <class T>
    static T* Lookup(engine::Ref<T>& cache, const char* childName);
};
