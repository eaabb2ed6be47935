#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "engine/ads/AdSdk.h"

namespace engine::ads {

class DesktopAdSdk;
class DesktopReviewFlow;

/// The ad SDK, the store's review flow and the UTC clock of the current context. Until something else is
/// installed (the Android binding, a test's fake), the desktop simulation stands in for both.
AdSdk& Sdk();
ReviewFlow& Review();
/// Installs an SDK / review flow for this context (nullptr: back to the desktop simulation).
void SetSdk(std::unique_ptr<AdSdk> sdk);
void SetReviewFlow(std::unique_ptr<ReviewFlow> review);
/// The desktop simulation when it is the installed SDK, else nullptr.
DesktopAdSdk* Desktop();
DesktopReviewFlow* DesktopReview();

using UtcClock = std::function<std::chrono::system_clock::time_point()>;
/// The current UTC time (the system clock unless a test set one).
std::chrono::system_clock::time_point UtcNow();
void SetClock(UtcClock clock);

}  // namespace engine::ads
