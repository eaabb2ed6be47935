#include <charconv>
#include <string>

#include "ads/AD.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/platform/Prefs.h"
#include "game/GlobalHandle.h"
#include "storage/SQL.h"

namespace {

// A counter as stored; an empty or foreign text counts 0 (the game only ever writes integers).
int StoredCount(const std::string& text) {
    int value = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!text.empty() && (ec != std::errc() || p != text.data() + text.size())) {
        engine::Log("ad pacing: counter \"" + text + "\" is not a number");
        return 0;
    }
    return value;
}

void StoreCounters(const std::string& showFullAD, const std::string& checkTimes) {
    engine::Prefs::SetString(GlobalHandle::kShowFullADKey, showFullAD);
    engine::Prefs::SetString(GlobalHandle::kCheckShowFullADTimesKey, checkTimes);
}

engine::Routine WaitForAdsSetting(GlobalHandle* hub) {
    for (int check = 0; check < 100; ++check) {
        if (hub->needShowAD == 1) {
            if (::AD* ad = GlobalHandle::AD()) ad->ShowBannerAD();
            co_return;
        }
        if (hub->needShowAD == -1) co_return;
        co_await engine::EndOfFrame{};
    }
}

}  // namespace

bool GlobalHandle::CheckShowFullAD() {
    const std::string s = engine::Prefs::GetString(kShowFullADKey);
    const std::string t = engine::Prefs::GetString(kCheckShowFullADTimesKey);
    if (s.empty()) {
        // The first win ever.
        StoreCounters("1", "1");
        return true;
    }
    const int shown = StoredCount(s);
    const int times = StoredCount(t);
    if (shown < 3) {
        StoreCounters(std::to_string(shown + 1), std::to_string(times + 1));
        // The win that brings the counter to 3, the one before an ad is due, asks for a review.
        if (times % 2 != 0 || times == 0) return false;
        ToCheckRate();
        return false;
    }
    ::SQL* sql = GlobalHandle::SQL();
    if (!sql) return true;
    sql->GetPlayerStar([this](int /*star*/, int ShowAD) {
        // The server switches full-screen ads off by the flag's last decimal digit.
        if (ShowAD % 10 == 1) ShowFullAD();
    });
    return true;
}

void GlobalHandle::ShowFullAD() {
    DelayCall(0.4f, [this] {
        if (needShowAD != 1) {
            StoreCounters("0", "0");
            return;
        }
        ::AD* ad = GlobalHandle::AD();
        // Not ready: the counters stay, so the next win tries again.
        if (ad && ad->ShowFullScreenAD()) StoreCounters("0", "0");
    });
}

void GlobalHandle::ToCheckRate() {
    if (::AD* ad = GlobalHandle::AD()) ad->StartRoutine(ad->toAppReview());
}

void GlobalHandle::LoadShowBannerAD() { StartRoutine(WaitForAdsSetting(this)); }

void GlobalHandle::RemoveBannerAD() {
    if (::AD* ad = GlobalHandle::AD()) ad->RemoveBannerAD();
}
