#include "audio/ActionNumChange.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace {

engine::Routine RemoveAfter(ActionNumChange* ramp, float seconds) {
    co_await engine::WaitSeconds{seconds};
    ramp->RemoveChange();  // the routine dies with the ramp, so the pointer is alive here
}

int RoundHalfUp(float v) { return static_cast<int>(std::floor(v + 0.5f)); }

}  // namespace

void ActionNumChange::RegChangeNum(std::function<void(int, bool)> call, float begin, float end, float duration) {
    changeCall = std::move(call);
    beginText = begin;
    changeText = end;
    // A zero duration would divide by zero: jump straight to the end at the next frame.
    Speed = duration > 0.0f ? (end - begin) / duration : 0.0f;
    if (duration <= 0.0f) beginText = end;
    StartRoutine(RemoveAfter(this, duration > 0.0f ? duration : 0.0f));
}

void ActionNumChange::Update() {
    if (removed_ || !changeCall) return;
    float step = Speed * engine::Time::DeltaTime();
    if (std::fabs(changeText - beginText) <= std::fabs(step)) {
        beginText = changeText;
    } else {
        beginText += step;
    }
    int value = RoundHalfUp(beginText);
    if (value != lastUpdate) {
        lastUpdate = value;
        changeCall(value, false);
    }
}

void ActionNumChange::RemoveChange() {
    if (removed_) return;
    removed_ = true;
    // Keep the callback alive through the call: it may destroy things that own this ramp.
    auto call = changeCall;
    if (call) call(RoundHalfUp(changeText), true);
    gameObject().scene().Destroy(this);
}
