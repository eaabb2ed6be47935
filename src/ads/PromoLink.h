#pragma once

#include <functional>
#include <string>
#include <vector>

/// Opening an address with the system, for the promotion's store link. The platform plugs its opener
/// in (an Android intent, never a shell); the desktop one logs the address and keeps it.
namespace PromoLink {

/// Hands `address` to the opener; false when none took it.
bool Open(const std::string& address);
/// Replaces the opener for this run (the platform layer, tests); an empty one restores the desktop's.
void SetOpener(std::function<bool(const std::string&)> opener);
/// Every address handed out in this run, in order.
const std::vector<std::string>& Opened();

}  // namespace PromoLink
