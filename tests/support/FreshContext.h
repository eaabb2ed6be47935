#pragma once

#include "engine/core/Context.h"

namespace testsupport {

/// A fresh engine context, current for the holder's life: the screen, pointer, prefs, log sinks, events
/// listener, tweens and registries of one test never reach the next. Declare it before anything that
/// runs in it (a Runtime), so it is made first and dies last.
struct FreshContext {
    engine::Context context;
    engine::Context::Scope scope{context};
};

}  // namespace testsupport
