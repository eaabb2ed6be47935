#include "ui/GameWait.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/ui/RectTransform.h"
#include "ui/OverlayCanvas.h"

void GameWait::Start() {
    if (engine::Transform* parent = transform().Parent()) PlaceOverlayCanvas(parent->gameObject());
    // The routine lives on this component and stops with the overlay.
    StartRoutine(Spin());
}

engine::Routine GameWait::Spin() {
    while (true) {
        Step();
        co_await engine::WaitSeconds{kStepSeconds};
    }
}

void GameWait::Step() {
    // fmod keeps the dividend's sign: 0, -30, ..., -330, then back to 0 (-0).
    angle = std::fmod(angle - 30.0f, 360.0f);
    if (auto* rect = gameWaitTran.Get()) rect->transform().SetLocalRotation(engine::Euler(0.0f, 0.0f, angle));
}
