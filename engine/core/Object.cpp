#include "engine/core/Object.h"

namespace engine {
namespace {
// Process-wide on purpose, not per context: ids key physics bodies and contacts and compare objects, and an
// object made in one context (a test's, the default one) must never share an id with one made in another.
int g_nextInstanceId = 1;
}  // namespace

Object::Object() : instanceId_(g_nextInstanceId++), life_(std::make_shared<const int>(0)) {}

Object::~Object() = default;

}  // namespace engine
