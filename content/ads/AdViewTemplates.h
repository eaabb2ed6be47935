#pragma once

#include "engine/core/Scene.h"

namespace content {

/// The desktop SDK's views in the game's window: a canvas above every other (overlays included), with
/// the full-screen ad view (backdrop, kind, countdown, close button) and the banner strip at the bottom.
/// Built under the hub's "AD" child, so it lives as long as the ad client.
engine::Template AdViewTemplate();

}  // namespace content
