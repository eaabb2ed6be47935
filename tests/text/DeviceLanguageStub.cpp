// Test stand-in for the device language when the platform module is not part of the build.
#include <string>

#include "engine/platform/Device.h"

namespace {
std::string& Override() {
  static std::string tag;
  return tag;
}
}  // namespace

namespace engine::Device {

std::string SystemLanguage() {
  return Override().empty() ? std::string("en-US") : Override();
}

void SetLanguageOverride(const std::string& tag) {
  Override() = tag;
}

}  // namespace engine::Device
