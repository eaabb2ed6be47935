/*
 * Runs the real play scene in an offscreen window for tests, and offers helpers that tap, play and
 * inspect pixels. The constructor sets up data folder, language, seed and audio, then opens the
 * window, and only on success builds the runtime, scene and drawing, so callers check Ok() before
 * anything else. Game events collect in one growing list, which the waiting and level-winning code
 * reads. Steps go either straight to the runtime or through the window's loop, and only the latter
 * renders a picture to capture.
 */
#include "GameWindow.h"

#include <cstdlib>
#include <filesystem>
#include <set>

#include "apps/counterpose/AutoplayBot.h"
#include "content/PlayScene.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Time.h"
#include "engine/platform/Device.h"
#include "engine/platform/Events.h"
#include "util/Tools.h"

namespace wintest {
namespace fs = std::filesystem;

namespace {

fs::path OutDir() {
    const char* out = std::getenv("CP_WINDOW_OUT");
    return out ? fs::path(out) : fs::current_path();
}

}  // namespace

GameWindow::GameWindow(bool windowPointer, const std::string& language, glm::ivec2 size,
                       std::optional<glm::vec4> safeArea) {
    // The process id keeps test processes running side by side out of each other's data; clearing
    // the folder first drops leftovers from an earlier process with the same id.
    fs::path data = OutDir() / ("data-" + std::to_string(::getpid()));
    fs::remove_all(data);
    // Without an output folder (benchmarks) the data would litter the working folder.
    if (!std::getenv("CP_WINDOW_OUT")) scratchData_ = data.string();
    engine::Device::SetDataFolder(data.string());
    engine::Device::SetLanguageOverride(language);
    // A fixed seed also sets the generator count back to 0, so the shuffles repeat from run to
    // run.
    Tools::SetRandomSeed(7);
    engine::AudioDevice::UseNull();

    app::WindowRunDef def;
    def.window.offscreen = true;
    def.fixedStep = true;
    def.renderer.msaaSamples = 0;               // software GL under Xvfb: see bench/window
    const char* gles = std::getenv("CP_GLES");  // the same window on OpenGL ES 3.0, as a phone has
    // Only the first character counts: "1" turns it on, while unset, empty or "0" leaves it off.
    def.window.gles = gles && *gles == '1';
    def.windowPointer = windowPointer;
    def.window.width = size.x;
    def.window.height = size.y;
    def.safeArea = safeArea;
    auto runner = app::WindowRunner::Create(def);
    if (!runner) {
        error_ = runner.Error();
        return;
    }
    runner_ = std::move(runner.Value());
    if (!windowPointer) {
        // engine::Pointer takes ownership; pointer_ only borrows the object and stays null with
        // windowPointer, so Pointer() and TapAt need the scripted mode.
        auto owned = std::make_unique<engine::ScriptPointer>();
        pointer_ = owned.get();
        engine::Pointer::SetSource(std::move(owned));
    }
    engine_ = std::make_unique<engine::Runtime>();
    engine::Pointer::Attach(engine_->GetEngine());
    engine::Events::SetListener([this](const nlohmann::json& e) { events_.push_back(e); });
    Scene().SetBuilder(content::BuildPlayScene);
    Scene().Load();
    replay_ = std::make_unique<app::ReplayScreen>(Scene(), drawer_);
    runner_->SetDrawUi([this](engine::UiLayer& ui) {
        replay_->BeforeUi();
        drawer_.Draw(Scene(), ui, engine::Time::GameTime());
    });
}

GameWindow::~GameWindow() {
    // The listener captures this, so it goes before the members it writes to. The replay screen
    // goes before the runtime whose scene it was given.
    engine::Events::SetListener({});
    replay_.reset();
    engine_.reset();
    if (pointer_) engine::Pointer::Reset();
    runner_.reset();
    // The error_code overload reports a failed removal without throwing, since an exception
    // leaving a destructor would end the process.
    std::error_code ec;
    if (!scratchData_.empty()) fs::remove_all(scratchData_, ec);
}

void GameWindow::Frames(int frames, bool rendered, const std::function<void()>& beforeEach) {
    if (!rendered) {
        for (int i = 0; i < frames; ++i) {
            if (beforeEach) beforeEach();
            engine_->Frame(1.0f / 60.0f);
        }
        return;
    }
    // The count is checked after the step, so the callback steps once even when frames is 0.
    int left = frames;
    runner_->Run(Scene(), [&](float dt) {
        if (beforeEach) beforeEach();
        engine_->Frame(dt);
        if (--left <= 0) runner_->Quit();
    });
}

bool GameWindow::Seen(const std::string& name) const {
    for (const auto& e : events_) {
        if (e.value("event", "") == name) return true;
    }
    return false;
}

// Seen searches the whole history, so an event from before the call returns true without a step.
// Otherwise 2 seconds allow up to 120 steps.
bool GameWindow::StepUntilEvent(const std::string& name, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0f) && !Seen(name); ++i) engine_->Frame(1.0f / 60.0f);
    return Seen(name);
}

void GameWindow::Save(const std::string& name) {
    fs::create_directories(OutDir());
    (void)runner_->GetRenderer().SaveScreenshot((OutDir() / name).string());
}

const engine::UiDrawnText* Drawn(GameWindow& w, const std::string& text) {
    for (const auto& t : w.Drawer().DrawnTexts()) {
        if (t.text == text) return &t;
    }
    return nullptr;
}

void TapAt(GameWindow& w, glm::vec2 p) {
    // Press and release each get their own frame, so that the game steps once with the pointer
    // down and once with it up.
    w.Pointer().Press(p);
    w.Frames(1, false);
    w.Pointer().Release();
    w.Frames(1, false);
}

bool WinFirstLevel(GameWindow& w) {
    app::AutoplayBot bot(w.Scene(), w.Pointer());
    // Index of the first event the bot has not been told about; starting at 0 replays the earlier
    // ones to it, so a win already in the list returns at once.
    size_t seen = 0;
    double now = 0.0;
    for (int i = 0; i < 60 * 90; ++i) {
        for (; seen < w.Events().size(); ++seen) {
            bot.OnEvent(w.Events()[seen]);
            if (w.Events()[seen].value("event", "") == "win") return true;
        }
        bot.Step(now);
        w.Frames(1, false);
        now += 1.0 / 60.0;
    }
    return false;
}

Rgb PixelAt(const engine::CapturedImage& image, int x, int y) {
    // Red sits in the top byte and the lowest byte is ignored: 0xFF8000FF gives 255, 128, 0.
    // Coordinates are not checked here; the callers below clip first.
    uint32_t p = image.At(x, y);
    return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff)};
}

bool ColourNear(const engine::CapturedImage& image, glm::vec2 at, float radius, Rgb colour, int tolerance) {
    int r = static_cast<int>(radius);
    for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
            int x = static_cast<int>(at.x) + dx, y = static_cast<int>(at.y) + dy;
            // Skips points off the image and outside the circle: with r = 2, offset (2, 0) counts
            // as 4 <= 4, but (2, 1) gives 5 and does not.
            if (x < 0 || y < 0 || x >= image.width || y >= image.height || dx * dx + dy * dy > r * r) continue;
            Rgb p = PixelAt(image, x, y);
            if (std::abs(p.r - colour.r) <= tolerance && std::abs(p.g - colour.g) <= tolerance &&
                std::abs(p.b - colour.b) <= tolerance) {
                return true;
            }
        }
    }
    return false;
}

int BrightPixels(const engine::CapturedImage& image, glm::vec2 min, glm::vec2 size, int level) {
    int count = 0;
    // The box is clipped to the image and its far edge is excluded: min.y 10 with size.y 5 reads
    // rows 10 to 14.
    for (int y = std::max(0, static_cast<int>(min.y)); y < std::min(image.height, static_cast<int>(min.y + size.y));
         ++y) {
        for (int x = std::max(0, static_cast<int>(min.x)); x < std::min(image.width, static_cast<int>(min.x + size.x));
             ++x) {
            Rgb p = PixelAt(image, x, y);
            if (p.r >= level && p.g >= level && p.b >= level) ++count;
        }
    }
    return count;
}

size_t DistinctColours(const engine::CapturedImage& image) {
    std::set<uint32_t> colours;
    // Samples every third pixel both ways, 180 x 320 points for a 540 x 960 frame, so a colour
    // confined to tiny details may go uncounted.
    for (int y = 0; y < image.height; y += 3) {
        for (int x = 0; x < image.width; x += 3) colours.insert(image.At(x, y));
    }
    return colours.size();
}

}  // namespace wintest
