#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/net/HttpRequest.h"

/// The game-server client: logs the device in (mirroring the user ID, star balance and ads flag into the
/// local database), reports stars spent and asks for a rank key. Every request is a signed form POST made
/// by WebPostRequest, a routine on this component that waits for the transfer without blocking the frame.
/// A failed login is retried every 5 s; a transfer that hangs fails at the client's time-out.
/// Lives on the hub's child "Web" for the whole run.
class Web : public engine::Component {
public:
    static constexpr const char* kUserIdKey = "GameUserID";
    static constexpr const char* kUserNameKey = "GameUserName";
    static constexpr float kRetrySeconds = 5.0f;

    std::string GameTag = "Vesk";
    std::string GameFrom = "TapTap";
    std::string RandKeyBack;
    std::string DeviceType = "2";
    bool gameOnline = true;
    std::string webUrlOnLine;
    std::string webUrl;

    /// Seconds since 1970 on the local wall clock (Unix time plus the current UTC offset); tests replace it.
    std::function<long long()> clock = LocalClockSeconds;

    void Awake() override;
    /// Resume (and the start, the first resume) logs in; pausing does nothing.
    void OnApplicationPause(bool paused) override;

    /// Sends one signed request: `postData` then "CurrentTime" and "MD5". Calls `CallBack(0, body)` when
    /// the transfer completed, `CallBack(1, error text)` when it failed. `toServer`, when not empty,
    /// replaces `webUrl`.
    engine::Routine WebPostRequest(std::string requestUrl, engine::net::Form postData, std::string MD5Key,
                                   std::function<void(int, std::string)> CallBack, std::string toServer);
    /// Logs in; `CallBack`, when given, gets the available stars in decimal after a reply.
    void RequestLoginOnline(int gameAge, std::function<void(std::string)> CallBack = {});
    /// Reports stars spent on this device.
    void RequestSpendStar(int SpendStar);
    /// Asks for a rank key; the reply text lands in RandKeyBack.
    void RequestRankKey(const std::string& key);

    /// MD5 of (T mod 10000, in decimal) + `key` + `suffix`: the signature of a request.
    static std::string Sign(long long T, const std::string& key, const char* suffix);
    static long long LocalClockSeconds();

private:
    void LoginBack(int EndCode, const std::string& WebStr, const std::function<void(std::string)>& CallBack);
    void SpendBack(int EndCode, const std::string& WebStr);
};
