#include "GlFixture.h"

#include <cstdlib>
#include <filesystem>

namespace engine {

std::unique_ptr<Window> GlTest::window_;
std::unique_ptr<Renderer> GlTest::renderer_;
std::string GlTest::error_;

void GlTest::SetUpTestSuite() {
    if (renderer_ || !error_.empty()) return;
    if (const char* out = std::getenv("CP_RENDER_OUT")) std::filesystem::create_directories(out);
    // CP_GLES=1 runs the same tests on an OpenGL ES 3.0 context, as a phone has.
    const char* gles = std::getenv("CP_GLES");
    auto w = Window::Create({.width = kWidth, .height = kHeight, .offscreen = true, .gles = gles && *gles == '1'});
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
