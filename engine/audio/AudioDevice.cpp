#include "engine/audio/AudioDevice.h"

#include <cstdlib>
#include <cstring>

#include <AL/al.h>
#include <AL/alc.h>

#include "engine/core/Log.h"

namespace engine::AudioDevice {
namespace {

enum class State { Untried, Real, Null };

struct Output {
    State state = State::Untried;
    bool forceNull = false;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};

// Never destroyed: clips and sources may outlive any static order at exit, and the OS frees the device.
Output& Out() {
    static Output* out = new Output;
    return *out;
}

// At exit the device goes first; clips and sources freed later see the null backend and skip OpenAL.
void CloseAtExit() {
    Output& o = Out();
    if (o.state != State::Real) return;
    o.state = State::Null;
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(o.context);
    alcCloseDevice(o.device);
    o.context = nullptr;
    o.device = nullptr;
}

bool NullRequested() {
    const char* env = std::getenv("CP_AUDIO");
    return Out().forceNull || (env && std::strcmp(env, "null") == 0);
}

}  // namespace

void UseNull() {
    Output& o = Out();
    o.forceNull = true;
    if (o.state == State::Untried) o.state = State::Null;
}

bool EnsureOpen() {
    Output& o = Out();
    if (o.state != State::Untried) return o.state == State::Real;
    o.state = State::Null;
    if (NullRequested()) return false;
    o.device = alcOpenDevice(nullptr);
    if (!o.device) {
        Log("audio: no output device, sounds are silent");
        return false;
    }
    o.context = alcCreateContext(o.device, nullptr);
    if (!o.context || alcMakeContextCurrent(o.context) != ALC_TRUE) {
        Log("audio: no context on the output device, sounds are silent");
        if (o.context) alcDestroyContext(o.context);
        alcCloseDevice(o.device);
        o.context = nullptr;
        o.device = nullptr;
        return false;
    }
    o.state = State::Real;
    std::atexit(CloseAtExit);
    return true;
}

bool IsReal() { return Out().state == State::Real; }

}  // namespace engine::AudioDevice
