#pragma once

#include "engine/core/Scene.h"

namespace content {

/// The tip overlay: a canvas root, its child "Panel" and the grandchild "tipImg" with GameTipLayer
/// (a dark rounded strip with the tip's text).
engine::Template GameTipTemplate();
/// The alert overlay: a canvas root and its child "gameAlert" with GameAlertLayer (a dimmed screen, a
/// box with the message, the confirm and cancel buttons and the divider between them).
engine::Template GameAlertTemplate();
/// The wait overlay: a canvas root tagged "LoadWait" and its child "gameWait" with GameWait, turning the
/// spinner picture "waitImg".
engine::Template GameWaitTemplate();

}  // namespace content
