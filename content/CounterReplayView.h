#pragma once

class CounterReplay;
class RoleControl;
namespace engine {
class Scene;
}

namespace content {

/// The counter replay over the win screen: a picture in the left of the screen, hidden until the
/// replay plays, with the clip button along its foot ("Save clip").
CounterReplay* BuildCounterReplay(engine::Scene& scene, RoleControl* roles);

}  // namespace content
