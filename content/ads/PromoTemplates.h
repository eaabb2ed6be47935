#pragma once

#include <string>

#include "engine/core/Scene.h"

class SelfADController;

namespace content {

/// Folder of the built-in promotion clips ("selfClip/"), made by the build.
std::string PromoClipFolder();

/// The promotion view: a plate with the game's looping video, its name and slogan, pressable as a
/// whole (the store link); every part stays hidden until the video plays. 360 x 300 canvas units,
/// centred on its anchor.
engine::Template SelfGameADTemplate(std::string clipFolder = PromoClipFolder());

/// The hub's "SelfAD" child: the promotion controller with the view template, the built-in default list
/// and the built-in clips.
SelfADController* AddPromoChild(engine::Scene& scene, engine::Transform& hub);

}  // namespace content
