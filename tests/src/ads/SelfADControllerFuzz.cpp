// A bounded, deterministic mutation fuzzer for the promotion reply path: mutated replies (on the JSON,
// on the Base64 text and on raw bytes) go through SelfADController::WebADBack. Nothing may crash, and a
// reply that does not decode as Base64 to a JSON object must never replace the stored list. The run lasts
// CP_FUZZ_SECONDS of wall time (default 2) or CP_FUZZ_CASES cases, whichever ends first; the sequence of
// cases is the same on every run.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ads/SelfADController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/runtime/Runtime.h"
#include "support/FreshContext.h"
#include "support/TempDir.h"
#include "util/Tools.h"

namespace {

// xorshift64*: the same cases on every machine and library.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(seed) {}
    std::uint64_t Next() {
        s_ ^= s_ >> 12;
        s_ ^= s_ << 25;
        s_ ^= s_ >> 27;
        return s_ * 2685821657736338717ull;
    }
    std::size_t Below(std::size_t n) { return n ? static_cast<std::size_t>(Next() % n) : 0; }

private:
    std::uint64_t s_;
};

double EnvNumber(const char* name, double fallback) {
    const char* text = std::getenv(name);
    if (!text) return fallback;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return end != text && value > 0 && value < 1e7 ? value : fallback;
}

const std::vector<std::string>& SeedJson() {
    static const std::vector<std::string> seeds = {
        R"({"State":"0","data":[{"GameName":"Alpha","ADWord":"Run","URL":"https://127.0.0.1:1/v/alpha.mp4","PackageID":"io.test.alpha","iOSID":"1","iOSIDChina":"2"},{"GameName":"Beta","ADWord":"Jump","URL":"https://127.0.0.1:1/v/beta.mp4?x=1","PackageID":"io.test.beta","iOSID":"3","iOSIDChina":"4"}]})",
        R"({"State":"1"})",
        R"({"State":"0","data":[]})",
        R"({"State":"0","data":[{"URL":"https://127.0.0.1:1/a/../b.mp4"},{"GameName":7,"URL":["x.mp4"]},null,"s"]})",
        R"({"State":0,"data":{"GameName":"\u00e9\u4e2d"}})",
    };
    return seeds;
}

const char* const kTokens[] = {"\"", "\\", "{",   "}", "[", "]",    ",",       ":",    "null", "true", "1e999", "-0",
                               "..", "/",  "%2F", "?", "#", ".mp4", "\\u0000", "\xC3", "\xFF", "=",    "==",    "\n"};

std::string MutateText(Rng& rng, std::string text, bool base64Alphabet) {
    static const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
    const int edits = 1 + static_cast<int>(rng.Below(4));
    for (int e = 0; e < edits; ++e) {
        const std::size_t at = rng.Below(text.size() + 1);
        switch (rng.Below(6)) {
            case 0:  // flip a bit
                if (!text.empty()) text[rng.Below(text.size())] ^= static_cast<char>(1u << rng.Below(8));
                break;
            case 1:  // delete a run
                if (!text.empty()) text.erase(at < text.size() ? at : text.size() - 1, 1 + rng.Below(8));
                break;
            case 2:  // insert a token (or a character of the alphabet)
                if (base64Alphabet) {
                    text.insert(at, 1, kB64[rng.Below(sizeof kB64 - 1)]);
                } else {
                    text.insert(at, kTokens[rng.Below(std::size(kTokens))]);
                }
                break;
            case 3:  // truncate
                text.resize(at);
                break;
            case 4:  // duplicate a slice
                if (!text.empty()) {
                    const std::size_t from = rng.Below(text.size());
                    text.insert(at, text.substr(from, 1 + rng.Below(32)));
                }
                break;
            default:  // a random byte
                text.insert(at, 1, static_cast<char>(rng.Below(256)));
                break;
        }
    }
    return text;
}

// What the reply path must accept: padded Base64 whose bytes are a JSON object.
bool Readable(const std::string& reply) {
    if (reply.size() > kMaxPromoDataBytes) return false;
    auto text = Tools::Base64Decode(reply);
    if (!text) return false;
    auto root = nlohmann::json::parse(*text, nullptr, false);
    return !root.is_discarded() && root.is_object();
}

TEST(SelfADControllerFuzz, MutatedRepliesNeverCrashNorReplaceTheStoredListWithGarbage) {
    testsupport::FreshContext fresh;
    testsupport::TempDir dir;
    engine::Device::SetDataFolder(dir.Path());
    engine::SetLogToStderr(false);
    engine::Runtime runtime;
    SelfADController* controller = nullptr;
    runtime.GetScene().SetBuilder([&](engine::Scene& scene) {
        // No hub: the ads flag reads as unknown, so nothing is requested; videos are not fetched.
        controller = scene.CreateGameObject("SelfAD")->AddComponent<SelfADController>([](SelfADController& c) {
            c.fetchVideos = false;
            c.defaultData = Tools::Base64Encode(SeedJson()[0]);
        });
    });
    runtime.GetScene().Load();
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->adList.size(), 2u);

    const double seconds = EnvNumber("CP_FUZZ_SECONDS", 2.0);
    const auto cases = static_cast<long>(EnvNumber("CP_FUZZ_CASES", 5e6));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    Rng rng(0x5eedf00dcafeull);
    long run = 0, taken = 0;
    for (; run < cases && std::chrono::steady_clock::now() < deadline; ++run) {
        const std::string& seed = SeedJson()[rng.Below(SeedJson().size())];
        std::string reply;
        switch (rng.Below(3)) {
            case 0:
                reply = Tools::Base64Encode(MutateText(rng, seed, false));
                break;
            case 1:
                reply = MutateText(rng, Tools::Base64Encode(seed), true);
                break;
            default:
                reply = MutateText(rng, Tools::Base64Encode(seed), false);
                break;
        }
        const std::string before = engine::Prefs::GetString(SelfADController::kSelfGameDataKey);
        const std::size_t listBefore = controller->adList.size();
        const bool took = controller->WebADBack(reply);
        const std::string after = engine::Prefs::GetString(SelfADController::kSelfGameDataKey);
        ASSERT_EQ(took, Readable(reply)) << "case " << run;
        if (took) {
            ++taken;
            ASSERT_EQ(after, reply) << "case " << run;
        } else {
            ASSERT_EQ(after, before) << "case " << run;
            ASSERT_EQ(controller->adList.size(), listBefore) << "case " << run;
        }
        // Every local path is a plain file name in the data folder.
        ASSERT_LE(controller->adList.size(), kMaxPromoEntries);
        for (const PromoEntry& e : controller->adList) {
            ASSERT_EQ(e.ADVideo.rfind(dir.Path() + "/", 0), 0u) << e.ADVideo;
            const std::string name = e.ADVideo.substr(dir.Path().size() + 1);
            ASSERT_EQ(PromoFileName(name), name) << "case " << run;
        }
        // Now and then a readable list again, so that drops are tested against a list in use.
        if (run % 64 == 0) {
            ASSERT_TRUE(controller->WebADBack(Tools::Base64Encode(SeedJson()[0])));
        }
    }
    std::printf("promotion reply fuzz: %ld cases, %ld taken, in %.1f s at most\n", run, taken, seconds);
    EXPECT_GT(run, 100);
    EXPECT_GT(taken, 0);
    EXPECT_LT(taken, run);
}

}  // namespace
