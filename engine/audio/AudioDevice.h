#pragma once

namespace engine {

/// The audio output of the current context. Opens the default OpenAL device on first use; when none opens (a
/// headless machine, no sound card) or the null backend was chosen, sounds play silently: sources
/// still keep time and report playing and stopping, so the game behaves the same without sound.
namespace AudioDevice {

/// Chooses the silent backend for the rest of the run (headless runs, tests). Must come before the
/// first sound plays; later calls only take effect if no device is open yet. The environment
/// variable CP_AUDIO=null does the same.
void UseNull();
/// Opens the device if not tried yet; true when a real device plays the sounds.
bool EnsureOpen();
/// Whether sounds go to a real device (false before the first try and on the null backend).
bool IsReal();

}  // namespace AudioDevice
}  // namespace engine
