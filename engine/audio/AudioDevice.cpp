/*
 * Opens the default OpenAL device at most once per context and remembers the outcome. EnsureOpen
 * makes the attempt, IsReal only reports it, and UseNull settles it in advance. The Output kept in
 * the current context owns the device and closes it when destroyed.
 */
#include "engine/audio/AudioDevice.h"

#include <cstdlib>
#include <cstring>

#include <AL/al.h>
#include <AL/alc.h>

#include "engine/core/Context.h"
#include "engine/core/Log.h"

namespace engine::AudioDevice {
namespace {

// Untried moves to Real or Null, and Real moves to Null on closing; nothing leads back to Untried.
enum class State { Untried, Real, Null };

// The audio output of a context. When the context ends, a device it opened closes; clips and sources freed
// after that (or in another context) see no real device and skip OpenAL.
struct Output {
    State state = State::Untried;
    bool forceNull = false;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;

    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output() { Close(); }

    void Close() {
        if (state != State::Real) return;
        // Set first, so a second Close does nothing. The context is then unbound before it is
        // destroyed, and the device goes last because the context lives on it.
        state = State::Null;
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
        context = nullptr;
        device = nullptr;
    }
};

Output& Out() { return Context::Current().Get<Output>(); }

bool NullRequested() {
    const char* env = std::getenv("CP_AUDIO");
    return Out().forceNull || (env && std::strcmp(env, "null") == 0);
}

}  // namespace

void UseNull() {
    Output& o = Out();
    o.forceNull = true;
    // An open device keeps playing.
    if (o.state == State::Untried) o.state = State::Null;
}

bool EnsureOpen() {
    Output& o = Out();
    if (o.state != State::Untried) return o.state == State::Real;
    // Assumes failure up front, so each early return below leaves Null behind and later calls
    // neither retry nor log again.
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
    return true;
}

bool IsReal() { return Out().state == State::Real; }

}  // namespace engine::AudioDevice
