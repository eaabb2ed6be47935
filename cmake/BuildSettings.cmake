# Build settings compiled into one generated header (engine/platform/BuildSettings.h reads it).
# Empty: no server (a development build plays offline unless --server names one, e.g. make devserver's).
set(CP_GAME_SERVER_URL "" CACHE STRING "Base address of the game server, https://... ending in /")
set(CP_PROMO_SERVER_URL "" CACHE STRING "Address of the cross-promotion endpoint, https://.../self/gameSelf.php")
set(CP_GAME_SIGN_SUFFIX "kt" CACHE STRING "Two-character signing suffix shared with the game server")
set(CP_PROMO_SIGN_SUFFIX "sp" CACHE STRING "Two-character signing suffix shared with the promotion server")
# The ad ids default to the ad network's public test ids; a release build sets the account's own.
set(CP_AD_APP_ID "ca-app-pub-3940256099942544~3347511713" CACHE STRING "Ad account application id")
set(CP_AD_BANNER_ID "ca-app-pub-3940256099942544/6300978111" CACHE STRING "Banner ad unit id")
set(CP_AD_INTERSTITIAL_ID "ca-app-pub-3940256099942544/1033173712" CACHE STRING "Interstitial ad unit id")
set(CP_AD_REWARDED_ID "ca-app-pub-3940256099942544/5224354917" CACHE STRING "Rewarded ad unit id")
set(CP_AD_APPOPEN_ID "ca-app-pub-3940256099942544/9257395921" CACHE STRING "App-open ad unit id")
set(CP_SHOW_AD "1" CACHE STRING "Ads setting: 1 shows full-screen ads, -1 never")
set_property(CACHE CP_SHOW_AD PROPERTY STRINGS 1 -1)
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in ${CMAKE_BINARY_DIR}/generated/cp_build_settings.h @ONLY)
