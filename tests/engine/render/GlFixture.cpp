#include "GlFixture.h"

#include <cstdlib>

namespace engine {

std::unique_ptr<Window> GlTest::window_;
std::unique_ptr<Renderer> GlTest::renderer_;
std::string GlTest::error_;

void GlTest::SetUpTestSuite() {
    if (renderer_ || !error_.empty()) return;
    auto w = Window::Create({.width = kWidth, .height = kHeight, .offscreen = true});
    if (!w) {
        error_ = w.Error();
        return;
    }
    window_ = std::move(w.Value());
    auto r = Renderer::Create();
    if (!r) {
        error_ = r.Error();
        return;
    }
    renderer_ = std::move(r.Value());
}

void GlTest::TearDownTestSuite() {}

void GlTest::SetUp() {
    // run_gl_test.sh skips when the machine has no X server; with one, a missing GL context is a fault.
    if (!renderer_) FAIL() << "no GL context: " << error_;
}

std::string GlTest::OutPath(const std::string& name) {
    const char* dir = std::getenv("CP_RENDER_OUT");
    return std::string(dir ? dir : ".") + "/" + name;
}

}  // namespace engine
