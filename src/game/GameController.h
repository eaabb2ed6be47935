#pragma once

#include "engine/core/Scene.h"

/// The play scene's root controller: makes sure the service hub exists, then stages the current level.
class GameController : public engine::Component {
public:
    /// Template of the service hub.
    engine::Template globalObj;

    void Awake() override;

    /// The code staged by this load of the play scene.
    int CurrentCode() const { return code_; }

private:
    int code_ = 0;
};
