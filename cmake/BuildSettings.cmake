# Build settings compiled into one generated header (engine/platform/BuildSettings.h reads it).
# Empty: no server (a development build plays offline unless --server names one, e.g. make devserver's).
set(CP_GAME_SERVER_URL "" CACHE STRING "Base address of the game server, https://... ending in /")
set(CP_PROMO_SERVER_URL "" CACHE STRING "Address of the cross-promotion endpoint, https://.../self/gameSelf.php")
set(CP_GAME_SIGN_SUFFIX "kt" CACHE STRING "Two-character signing suffix shared with the game server")
set(CP_PROMO_SIGN_SUFFIX "sp" CACHE STRING "Two-character signing suffix shared with the promotion server")
set(CP_AD_APP_ID "ca-app-pub-0000000000000000~0000000000" CACHE STRING "Ad account application id")
set(CP_AD_BANNER_ID "banner-unit" CACHE STRING "Banner ad unit id")
set(CP_AD_INTERSTITIAL_ID "interstitial-unit" CACHE STRING "Interstitial ad unit id")
set(CP_AD_REWARDED_ID "rewarded-unit" CACHE STRING "Rewarded ad unit id")
set(CP_AD_APPOPEN_ID "appopen-unit" CACHE STRING "App-open ad unit id")
set(CP_SHOW_AD "1" CACHE STRING "Ads setting: 1 shows full-screen ads, -1 never")
set_property(CACHE CP_SHOW_AD PROPERTY STRINGS 1 -1)
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in ${CMAKE_BINARY_DIR}/generated/cp_build_settings.h @ONLY)
