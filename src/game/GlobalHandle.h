#pragma once

#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

class GameDefine;
class SQL;
class PlatformMessage;
class Sound;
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
    static ::Web* Web();
    /// The text for `Key` in the device language.
    static std::string GetLocalLanguage(const std::string& Key);

    engine::Template gameTipShow;
    engine::Template gameWaitShow;
    engine::Template gameAlertShow;
    engine::Ref<::Sound> gameSound;
    engine::Ref<::GameDefine> gameDefine;
    engine::Ref<::SQL> gameSQL;
    engine::Ref<::Web> gameWeb;
    engine::Ref<::PlatformMessage> platformMessage;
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

private:
    template <class T>
    static T* Lookup(engine::Ref<T>& cache, const char* childName);
};
