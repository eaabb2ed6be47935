#pragma once

// The build's settings (CMake cache variables CP_*). The signing suffixes are secrets: never log them.
#include <string>

#include "cp_build_settings.h"

namespace engine::BuildSettings {

/// Base address of the game server, ending in "/": the build's, or the run's override (--server).
const std::string& GameServerUrl();
void SetGameServerUrl(const std::string& url);
/// Address of the cross-promotion endpoint: the build's, or the run's override (--promo-server).
const std::string& PromoServerUrl();
void SetPromoServerUrl(const std::string& url);
/// The two-character suffixes the servers share for signing. Secrets: never log them.
inline constexpr const char* kGameSignSuffix = CP_GAME_SIGN_SUFFIX;
inline constexpr const char* kPromoSignSuffix = CP_PROMO_SIGN_SUFFIX;

}  // namespace engine::BuildSettings
