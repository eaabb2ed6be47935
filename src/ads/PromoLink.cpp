/*
 * Passes a store address to the plugged-in opener, or to the desktop one when none is set. Opener
 * and history live in the current engine context, so they are shared by all callers under that
 * context.
 */
#include "ads/PromoLink.h"

#include <utility>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/platform/Events.h"

namespace {

struct PromoLinkState {
    std::function<bool(const std::string&)> opener;
    std::vector<std::string> opened;
};

PromoLinkState& State() { return engine::Context::Current().Get<PromoLinkState>(); }

// The desktop has no store: the address is only reported.
bool DesktopOpen(const std::string& address) {
    engine::Log("open address: " + address);
    engine::Events::Emit("open_address", {{"address", address}});
    return true;
}

}  // namespace

namespace PromoLink {

bool Open(const std::string& address) {
    PromoLinkState& state = State();
    // Recorded before the opener runs, so an address it refuses still appears in Opened().
    state.opened.push_back(address);
    return state.opener ? state.opener(address) : DesktopOpen(address);
}

void SetOpener(std::function<bool(const std::string&)> opener) { State().opener = std::move(opener); }

const std::vector<std::string>& Opened() { return State().opened; }

}  // namespace PromoLink
