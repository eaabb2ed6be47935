/*
 * Talks to the game server by signed form posts and carries the results into Prefs and the local
 * star database. Each Request method builds its form and starts WebPostRequest, which adds the
 * time and the signature, waits for the transfer and calls back with 0 and the body or 1 and an
 * error text. LoginBack and SpendBack then check the JSON before they touch the database. Login is
 * the centre: it stores the user ID that RequestRankKey needs, retries itself after a failure and
 * sets off the resending of pending spending.
 */
#include "online/Web.h"

#include <charconv>
#include <ctime>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/net/HttpRequest.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "game/GlobalHandle.h"
#include "platform/android/NativeCall.h"
#include "storage/SQL.h"
#include "util/Tools.h"

namespace {

using json = nlohmann::json;

// The text form of a reply value: strings as they are, anything else as JSON text; nothing when missing.
std::optional<std::string> TextOf(const json& object, const char* name) {
    if (!object.is_object()) return std::nullopt;
    auto it = object.find(name);
    if (it == object.end()) return std::nullopt;
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// The whole text must be a number that fits an int: "12" gives 12, while "12a", "1.5" and an empty
// text give nothing.
std::optional<int> IntOf(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    int value = 0;
    auto [p, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (ec != std::errc() || p != text->data() + text->size()) return std::nullopt;
    return value;
}

}  // namespace

long long Web::LocalClockSeconds() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Adds the zone's offset to the UTC seconds, so at two hours east of UTC the result is 7200
    // higher than the plain time.
    return static_cast<long long>(now) + local.tm_gmtoff;
}

std::string Web::Sign(long long T, const std::string& key, const char* suffix) {
    // The remainder carries no leading zeros: a T ending in 1234 gives "1234", but one ending in
    // 0007 gives "7".
    const std::string mod = std::to_string(T % 10000);
    // The joined text is held inside Tools between these calls, so reset, join and read must stay
    // in this order.
    Tools::StrLinkReset();
    Tools::StrLinkJoin({mod, key, suffix});
    return Tools::MD5String(Tools::StrLinkStr());
}

void Web::Awake() {
    webUrlOnLine = engine::BuildSettings::GameServerUrl();
    webUrl = engine::BuildSettings::GameServerUrl();
    // The plug-in's answer; where there is no plug-in (desktop) the initial value stays.
    std::string type = NativeCall::Instance().GetDeviceType();
    if (!type.empty()) DeviceType = type;
    // The star ledger reports spending through this client.
    if (::SQL* sql = GlobalHandle::SQL()) {
        // The database keeps this function, so it holds a Ref and does nothing once this component
        // is gone.
        engine::Ref<Web> self(this);
        sql->requestSpendStar = [self](int star) {
            if (self) self->RequestSpendStar(star);
        };
    }
}

void Web::OnApplicationPause(bool paused) {
    // Returning to the foreground logs in again, which also gives unacknowledged spending another
    // chance through the end of LoginBack.
    if (!paused) RequestLoginOnline(-1);
}

// The parameters are taken by value because the routine goes on after the caller has returned;
// references to the caller's locals would dangle after the first wait.
engine::Routine Web::WebPostRequest(std::string requestUrl, engine::net::Form postData, std::string MD5Key,
                                    std::function<void(int, std::string)> CallBack, std::string toServer) {
    // One reading serves both the CurrentTime field and the signature. Two readings could fall
    // into different seconds, and the hash would no longer match the time sent with it.
    const long long T = clock ? clock() : LocalClockSeconds();
    postData.push_back({"CurrentTime", std::to_string(T)});
    postData.push_back({"MD5", Sign(T, MD5Key, engine::BuildSettings::kGameSignSuffix)});
    const std::string& base = toServer.empty() ? webUrl : toServer;
    if (base.empty()) {
        // No server in this build or run: fails as a transfer would, a frame later.
        co_await engine::NextFrame{};
        if (CallBack) CallBack(1, "no game server address (the build's CP_GAME_SERVER_URL or --server)");
        co_return;
    }
    const std::string url = base + requestUrl;
    engine::net::HttpRequest request = engine::net::HttpRequest::PostForm(url, postData);
    engine::WaitUntil finished = request.Finished();
    co_await finished;
    const engine::net::HttpResult& result = request.Result();
    if (CallBack) {
        // The code tells only how the transfer went. Whether the server accepted the request
        // stands in the body, which LoginBack and SpendBack check through State.
        if (result.ok) {
            CallBack(0, result.body);
        } else {
            CallBack(1, result.error);
        }
    }
}

void Web::RequestLoginOnline(int gameAge, std::function<void(std::string)> CallBack) {
    std::string name = engine::Prefs::GetString(kUserNameKey);
    if (name.empty()) name = engine::Device::Name();
    const std::string& uid = engine::Device::UniqueIdentifier();
    engine::net::Form postData = {
        {"DeviceName", Tools::Base64Encode(name)},
        {"GameTag", GameTag},
        {"GameFrom", GameFrom},
        {"Age", std::to_string(gameAge)},
        {"UID", uid},
        {"DeviceType", DeviceType},
        {"Country", NativeCall::Instance().NativeGetCounrty()},
    };
    engine::Ref<Web> self(this);
    // The third argument goes into the signature and differs per request: the device ID here, the
    // device ID plus the amount for spending, the user ID plus the key for the rank key.
    StartRoutine(WebPostRequest(
        "LoginGame.php", std::move(postData), uid,
        [self, CallBack](int EndCode, std::string WebStr) {
            if (self) self->LoginBack(EndCode, WebStr, CallBack);
        },
        webUrlOnLine));
}

// CallBack is not told of a failed transfer; it travels along with the retry and runs after a
// later success. It also runs when State is not "0", then with the local balance. A reply that
// cannot be read ends the method before CallBack and before the resending.
void Web::LoginBack(int EndCode, const std::string& WebStr, const std::function<void(std::string)>& CallBack) {
    if (EndCode != 0) {
        engine::Log("Web: login failed: " + WebStr);
        gameOnline = false;
        // Each failed attempt schedules the next, on the hub so that it outlives any scene.
        if (GlobalHandle* hub = GlobalHandle::Instance()) {
            engine::Ref<Web> self(this);
            hub->DelayCall(kRetrySeconds, [self, CallBack] {
                // The retry sends -1 as the age, whatever the first attempt carried.
                if (self) self->RequestLoginOnline(-1, CallBack);
            });
        }
        return;
    }
    engine::Log("A");
    gameOnline = true;
    ::SQL* sql = GlobalHandle::SQL();
    if (!sql) {
        engine::Log("Web: login reply: no local database");
        return;
    }
    // The last argument turns exceptions off, so broken text comes back as a discarded value that
    // the next line tests.
    const json reply = json::parse(WebStr, nullptr, false);
    if (reply.is_discarded() || !reply.is_object()) {
        engine::Log("Web: login reply is not a JSON object");
        return;
    }
    // TextOf makes the number 0 and the string "0" equal, so either form is accepted; a missing
    // State matches neither.
    if (TextOf(reply, "State") == "0") {
        auto data = reply.find("data");
        std::optional<std::string> userId = data != reply.end() ? TextOf(*data, "UserID") : std::nullopt;
        if (!userId) {
            engine::Log("Web: login reply without data.UserID");
            return;
        }
        // Kept as text for RequestRankKey, which sends it and signs with it; the database gets the
        // integer form below.
        engine::Prefs::SetString(kUserIdKey, *userId);
        std::optional<int> helpStar = IntOf(TextOf(*data, "HelpStar"));
        // Each value is parsed only if the one before it succeeded, so the single test of
        // userNumber covers all three and makes the dereferences below valid.
        std::optional<int> showAD = helpStar ? IntOf(TextOf(*data, "ShowAD")) : std::nullopt;
        std::optional<int> userNumber = showAD ? IntOf(userId) : std::nullopt;
        if (!userNumber) {
            engine::Log("Web: login reply with a HelpStar, ShowAD or UserID that is not a whole number");
            return;
        }
        if (*helpStar >= 1) {
            sql->SaveServerStar(*helpStar, *showAD, *userNumber);
        } else {
            // Nothing granted: keep the local balance and flag, under the new user ID.
            sql->GetPlayerStar([&](int star, int flag) { sql->SaveServerStar(star, flag, *userNumber); });
        }
        if (GlobalHandle* hub = GlobalHandle::Instance()) {
            // Runs after this method has returned, hence the copied ID; tied to this component, it
            // is dropped if the component goes first.
            hub->DelayCall(
                0.1f, [id = *userId] { NativeCall::Instance().RegUMuserID(id); }, this);
        }
    }
    // Read after the saving above, so CallBack receives the balance as the login left it.
    sql->GetPlayerStar([&](int star, int) {
        if (CallBack) CallBack(std::to_string(star));
    });
    // Spending not yet acknowledged goes out again now.
    sql->ToHandleStar(0, 0);
}

// The amount is part of the signature as well as a field, so both use the same string.
void Web::RequestSpendStar(int SpendStar) {
    const std::string& uid = engine::Device::UniqueIdentifier();
    const std::string amount = std::to_string(SpendStar);
    engine::net::Form postData = {{"UID", uid}, {"DeviceType", DeviceType}, {"SpendStar", amount}};
    engine::Ref<Web> self(this);
    StartRoutine(WebPostRequest(
        "GameSpend.php", std::move(postData), uid + amount,
        [self](int EndCode, std::string WebStr) {
            if (self) self->SpendBack(EndCode, WebStr);
        },
        ""));
}

void Web::SpendBack(int EndCode, const std::string& WebStr) {
    if (EndCode != 0) {
        // The amount stays pending and goes out again after the next login.
        engine::Log("Web: spend report failed: " + WebStr);
        return;
    }
    const json reply = json::parse(WebStr, nullptr, false);
    if (reply.is_discarded() || !reply.is_object()) {
        engine::Log("Web: spend reply is not a JSON object");
        return;
    }
    // A missing State also differs from "0" and ends here, with nothing settled.
    if (TextOf(reply, "State") != "0") return;
    auto data = reply.find("data");
    if (data == reply.end()) {
        engine::Log("Web: spend reply without data");
        return;
    }
    std::optional<std::string> userId = TextOf(*data, "UserID");
    if (!userId) {
        engine::Log("Web: spend reply without data.UserID");
        return;
    }
    // A user ID of "0" settles nothing either, even when State was "0".
    if (*userId == "0") return;
    std::optional<int> spent = IntOf(TextOf(*data, "SpendStar"));
    if (!spent) {
        engine::Log("Web: spend reply with a SpendStar that is not a whole number");
        return;
    }
    // Settles the amount named in the reply; the callback does not carry the one that was
    // requested.
    if (::SQL* sql = GlobalHandle::SQL()) sql->ToHandleStar(2, *spent);
}

void Web::RequestRankKey(const std::string& key) {
    const std::string userId = engine::Prefs::GetString(kUserIdKey);
    engine::net::Form postData = {{"UserID", userId}, {"DeviceType", DeviceType}, {"RandWord", key}};
    engine::Ref<Web> self(this);
    StartRoutine(WebPostRequest(
        "getRandKey.php", std::move(postData), userId + key,
        [self](int EndCode, std::string WebStr) {
            if (!self) return;
            if (EndCode == 0) {
                // Stored as received, without parsing; a failed request leaves the earlier value
                // in place.
                self->RandKeyBack = WebStr;
            } else {
                engine::Log("Web: rank key request failed: " + WebStr);
            }
        },
        ""));
}
