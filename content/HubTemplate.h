#pragma once

#include "engine/core/Scene.h"

namespace content {

/// The service hub: a top-level object tagged "GlobalSingle" with the hub component and one named
/// child per service, created in the order the hub needs (database first, then the level sequence).
engine::Template HubTemplate();

/// Whether a level code stages an attack of the catalogue (or is the introductory level); the scenery
/// digit is free (an unknown one shows the first scenery).
bool PlayableLevelCode(int code);

}  // namespace content
