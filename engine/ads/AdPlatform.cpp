/*
 * Keeps one ad SDK, one review flow and one clock for each engine context and hands them out
 * through free functions. Each call looks the slot up in the current context, so switching
 * contexts switches all three together.
 */
#include "engine/ads/AdPlatform.h"

#include "engine/ads/DesktopAdSdk.h"
#include "engine/core/Context.h"

namespace engine::ads {
namespace {

// The ad platform of a context: made on first use with the desktop simulation.
struct AdPlatformSlot {
    std::unique_ptr<AdSdk> sdk = std::make_unique<DesktopAdSdk>();
    std::unique_ptr<ReviewFlow> review = std::make_unique<DesktopReviewFlow>();
    UtcClock clock;
};

AdPlatformSlot& Slot() { return Context::Current().Get<AdPlatformSlot>(); }

}  // namespace

AdSdk& Sdk() { return *Slot().sdk; }
ReviewFlow& Review() { return *Slot().review; }

// Replacing the SDK destroys the previous one, so references from Sdk() and ads made by it must be
// gone first.
void SetSdk(std::unique_ptr<AdSdk> sdk) { Slot().sdk = sdk ? std::move(sdk) : std::make_unique<DesktopAdSdk>(); }

void SetReviewFlow(std::unique_ptr<ReviewFlow> review) {
    Slot().review = review ? std::move(review) : std::make_unique<DesktopReviewFlow>();
}

DesktopAdSdk* Desktop() { return dynamic_cast<DesktopAdSdk*>(Slot().sdk.get()); }
DesktopReviewFlow* DesktopReview() { return dynamic_cast<DesktopReviewFlow*>(Slot().review.get()); }

std::chrono::system_clock::time_point UtcNow() {
    // An empty function means the system clock, so SetClock(nullptr) restores real time.
    const UtcClock& clock = Slot().clock;
    return clock ? clock() : std::chrono::system_clock::now();
}

void SetClock(UtcClock clock) { Slot().clock = std::move(clock); }

}  // namespace engine::ads
