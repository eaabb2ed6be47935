#pragma once

// The build's settings (CMake cache variables CP_*). The signing suffixes are secrets: never log them.
#include "cp_build_settings.h"
