#include "engine/platform/BuildSettings.h"

#include "engine/core/Context.h"

namespace engine::BuildSettings {
namespace {

// The addresses of one run: the build's unless the command line gave others.
struct Addresses {
    std::string gameServer = CP_GAME_SERVER_URL;
    std::string promoServer = CP_PROMO_SERVER_URL;
};

Addresses& State() { return Context::Current().Get<Addresses>(); }

}  // namespace

const std::string& GameServerUrl() { return State().gameServer; }
void SetGameServerUrl(const std::string& url) { State().gameServer = url; }
const std::string& PromoServerUrl() { return State().promoServer; }
void SetPromoServerUrl(const std::string& url) { State().promoServer = url; }

}  // namespace engine::BuildSettings
