/*
 * Writes a recorded run as one JSON text, reads it back with every field checked, and looks after
 * the folder these files live in. SaveReplay goes through ToText, and LoadReplay goes through
 * ParseReplay, which fills a ReplayData field by field and gives up at the first bad one, so a
 * caller gets a complete run or an error. The key names, the flag bits and the Base64 fields are a
 * contract between ToText and ParseReplay: change them on both sides and raise the format number.
 * NewReplayPath puts the time into the file name, and KeepNewestReplays relies on that to tell old
 * from new.
 */
#include "replay/ReplayFile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include <openssl/evp.h>
#include "engine/platform/AtomicFile.h"

#ifndef CP_REPLAY_BUILD
// Builds compiled without the macro all carry this identity.
#define CP_REPLAY_BUILD "dev"
#endif

namespace replay {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// ToText writes it and ParseReplay wants exactly this value, so raising it refuses files written
// before.
constexpr int kFormat = 1;
// NewReplayPath appends it and KeepNewestReplays deletes only files that end in it, so the two
// must agree.
constexpr const char* kExtension = ".cpreplay";
// Pointer positions are screen pixels; anything beyond this is not a screen.
constexpr double kMaxCoordinate = 100000.0;

// The bits are stored in the file, so their values must stay. A press that is also held is 1 + 4 =
// 5, and all three together make 7, the highest value ParseReplay accepts.
enum Flags { kDown = 1, kUp = 2, kHeld = 4 };

// Reads a finite number in [lo, hi] from `j`, or says which field is wrong.
bool Number(const json& j, double lo, double hi, double& out) {
    // The type comes first because get<double> throws on a string or a list. `out` is written even
    // when the range check then fails, so callers may use it only after true.
    if (!j.is_number()) return false;
    out = j.get<double>();
    return std::isfinite(out) && out >= lo && out <= hi;
}

bool WholeNumber(const json& j, double lo, double hi, std::int64_t& out) {
    double d = 0;
    // A number written as 3.0 is refused, as JSON keeps it as a floating one. The range is checked
    // before the value is read as int64, so a huge unsigned number is turned away and not wrapped.
    if (!j.is_number_integer() || !Number(j, lo, hi, d)) return false;
    out = j.get<std::int64_t>();
    return true;
}

engine::Result<ReplayData> Damaged(const std::string& why) {
    return engine::Result<ReplayData>::Fail("damaged replay file: " + why);
}

// Byte-exact Base64 for the save files (a database is binary).
std::string ToBase64(const std::string& bytes) {
    // Each started group of 3 bytes becomes 4 characters: 4 bytes give 4 * ((4 + 2) / 3) = 8.
    // EVP_EncodeBlock also writes a closing zero byte, which lands on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(std::max(n, 0)));
    return out;
}

std::optional<std::string> FromBase64(const std::string& text) {
    if (text.size() % 4 != 0) return std::nullopt;
    // Empty text stands for "no such file" and is valid. It must return here, because back() below
    // needs at least one character.
    if (text.empty()) return std::string();
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    // The decoder counts the padding as zero bytes.
    size_t pad = 0;
    // "TQ==" decodes to n = 3 with pad = 2, which leaves the single byte "M". Without this, the
    // decoded save file would end in extra zero bytes.
    if (text.back() == '=') ++pad;
    if (text.size() >= 2 && text[text.size() - 2] == '=') ++pad;
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

}  // namespace

const std::string& ReplayBuild() {
    static const std::string build = CP_REPLAY_BUILD;
    return build;
}

std::string ToText(const ReplayData& d) {
    json input = json::array();
    for (const PointerSample& s : d.input) {
        const int flags = (s.down ? kDown : 0) | (s.up ? kUp : 0) | (s.held ? kHeld : 0);
        input.push_back(json::array({s.frame, flags, s.position.x, s.position.y}));
    }
    // Base64 is needed here since dump() throws on strings that are not UTF-8. The step and the
    // positions are floats widened to double, so the casts back in ParseReplay give the same
    // floats.
    json j{{"format", kFormat},
           {"build", d.build},
           {"seed", d.seed},
           {"lang", d.lang},
           {"ad_fill", d.adFill},
           {"ad_latency", d.adLatency},
           {"step", d.step},
           {"fixed_step", d.fixedStep},
           {"screen", {d.screenWidth, d.screenHeight}},
           {"start_prefs", ToBase64(d.startPrefs)},
           {"start_database", ToBase64(d.startDatabase)},
           {"level_codes", d.levelCodes},
           {"frames", d.frames},
           {"input", std::move(input)}};
    // Without a staged code the key is left out altogether, and ParseReplay takes a missing key as
    // none.
    if (d.stagedCode) j["staged_code"] = *d.stagedCode;
    return j.dump() + "\n";
}

engine::Result<ReplayData> ParseReplay(const std::string& text, const std::string& expectBuild) {
    if (text.size() > kMaxReplayBytes) return Damaged("larger than " + std::to_string(kMaxReplayBytes >> 20) + " MB");
    // With the last argument false, bad JSON comes back as a discarded value and not as an
    // exception.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return Damaged("not JSON");
    // contains() goes first because operator[] on this non-const object would add a missing key as
    // null.
    if (!j.contains("format") || j["format"] != kFormat)
        return Damaged("not a replay of format " + std::to_string(kFormat));
    if (!j.contains("build") || !j["build"].is_string()) return Damaged("no build");
    ReplayData d;
    d.build = j["build"].get<std::string>();
    // Checked before the other fields, so that a file from another build is reported as such and
    // not as damaged. The quoted build is cut to 80 characters to keep the message short.
    if (d.build != expectBuild) {
        return engine::Result<ReplayData>::Fail("replay from another build (\"" + d.build.substr(0, 80) +
                                                "\"); this build is \"" + expectBuild +
                                                "\" and only replays its own runs");
    }
    // Gives a pointer into `j`, or nullptr for a missing key. The pointers below stay valid only
    // as long as nothing is added to or removed from `j`.
    auto need = [&](const char* key) { return j.contains(key) ? &j[key] : nullptr; };
    const json* seed = need("seed");
    // The seed does not go through Number: a double is exact only up to 2^53, and the seed uses
    // all 64 bits.
    if (!seed || !seed->is_number_unsigned()) return Damaged("seed is not a whole number");
    d.seed = seed->get<std::uint64_t>();
    const json* lang = need("lang");
    if (!lang || !lang->is_string() || lang->get<std::string>().size() > 64) return Damaged("lang");
    d.lang = lang->get<std::string>();
    const json* fill = need("ad_fill");
    const json* latency = need("ad_latency");
    const json* step = need("step");
    double x = 0;
    if (!fill || !Number(*fill, 0.0, 1.0, d.adFill)) return Damaged("ad_fill is not a share from 0 to 1");
    if (!latency || !Number(*latency, 0.0, 600.0, d.adLatency)) return Damaged("ad_latency is not 0 to 600 s");
    // The lower bound keeps out a zero or negative step. It is read into `x` because Number fills
    // a double and the step is a float.
    if (!step || !Number(*step, 1e-4, 1.0, x)) return Damaged("step is not 0.0001 to 1 s");
    d.step = static_cast<float>(x);
    const json* fixed = need("fixed_step");
    if (!fixed || !fixed->is_boolean()) return Damaged("fixed_step");
    d.fixedStep = fixed->get<bool>();
    const json* screen = need("screen");
    std::int64_t w = 0, h = 0;
    if (!screen || !screen->is_array() || screen->size() != 2 || !WholeNumber((*screen)[0], 64, 8192, w) ||
        !WholeNumber((*screen)[1], 64, 8192, h)) {
        return Damaged("screen is not [width, height] of 64 to 8192 pixels");
    }
    d.screenWidth = static_cast<int>(w);
    d.screenHeight = static_cast<int>(h);
    // Both save files follow one path. The limit applies to the decoded bytes, not to the longer
    // Base64 text.
    for (auto [key, out] : {std::pair{"start_prefs", &d.startPrefs}, std::pair{"start_database", &d.startDatabase}}) {
        const json* v = need(key);
        if (!v || !v->is_string()) return Damaged(std::string(key) + " missing");
        auto decoded = FromBase64(v->get<std::string>());
        if (!decoded) return Damaged(std::string(key) + " is not Base64");
        if (decoded->size() > kMaxStartFileBytes) return Damaged(std::string(key) + " is larger than 1 MB");
        *out = std::move(*decoded);
    }
    if (const json* staged = need("staged_code")) {
        std::int64_t code = 0;
        // The bounds are those of a 32-bit int, so the cast below cannot lose anything; the level
        // codes do the same.
        if (!WholeNumber(*staged, -2147483648.0, 2147483647.0, code)) return Damaged("staged_code");
        d.stagedCode = static_cast<int>(code);
    }
    const json* codes = need("level_codes");
    if (!codes || !codes->is_array() || codes->size() > 100000) return Damaged("level_codes is not a list");
    for (const json& c : *codes) {
        std::int64_t code = 0;
        if (!WholeNumber(c, -2147483648.0, 2147483647.0, code)) return Damaged("a level code is not a whole number");
        d.levelCodes.push_back(static_cast<int>(code));
    }
    // Must be read before the input, whose samples are checked against d.frames.
    const json* frames = need("frames");
    if (!frames || !WholeNumber(*frames, 0, static_cast<double>(kMaxFrames), d.frames)) {
        return Damaged("frames is not a count of frames");
    }
    const json* input = need("input");
    if (!input || !input->is_array()) return Damaged("input is not a list");
    std::int64_t last = -1;
    for (const json& s : *input) {
        PointerSample p;
        std::int64_t flags = 0;
        double px = 0, py = 0;
        // The size is tested before s[0] to s[3] are touched, so a short list fails here.
        if (!s.is_array() || s.size() != 4 || !WholeNumber(s[0], 0, static_cast<double>(kMaxFrames), p.frame) ||
            !WholeNumber(s[1], 0, 7, flags) || !Number(s[2], -kMaxCoordinate, kMaxCoordinate, px) ||
            !Number(s[3], -kMaxCoordinate, kMaxCoordinate, py)) {
            return Damaged("pointer sample " + std::to_string(d.input.size()) + " is not [frame, flags, x, y]");
        }
        // Frames must rise strictly, from 0 on and below d.frames: in a run of 10 frames, 9 is the
        // last allowed. PlaybackPointer waits for the exact frame of its next sample, so a
        // repeated or earlier one would block all samples after it.
        if (p.frame <= last || p.frame >= d.frames) {
            return Damaged("pointer sample " + std::to_string(d.input.size()) + " is out of frame order");
        }
        last = p.frame;
        p.down = flags & kDown;
        p.up = flags & kUp;
        p.held = flags & kHeld;
        p.position = {static_cast<float>(px), static_cast<float>(py)};
        d.input.push_back(p);
    }
    return d;
}

engine::Result<ReplayData> LoadReplay(const std::string& path) {
    std::error_code ec;
    // The size is asked first so that an oversized file is refused without being read into memory.
    const auto size = fs::file_size(path, ec);
    if (ec) return engine::Result<ReplayData>::Fail("cannot read the replay " + path);
    if (size > kMaxReplayBytes)
        return Damaged(path + " is larger than " + std::to_string(kMaxReplayBytes >> 20) + " MB");
    auto text = engine::ReadWholeFile(path);
    if (!text) return engine::Result<ReplayData>::Fail(text.Error());
    // Uses the default for the expected build, so only this build's own replays load.
    auto data = ParseReplay(text.Value());
    if (!data) return engine::Result<ReplayData>::Fail(path + ": " + data.Error());
    return data;
}

engine::Status SaveReplay(const std::string& path, const ReplayData& data) {
    std::error_code ec;
    // The error code is not looked at: the caller learns of a failure from the Status of the
    // write.
    fs::create_directories(fs::path(path).parent_path(), ec);
    return engine::WriteFileAtomic(path, ToText(data));
}

std::string ReplayFolder(const std::string& dataFolder) { return (fs::path(dataFolder) / "replays").string(); }

std::string NewReplayPath(const std::string& dataFolder) {
    // Tells apart names made in the same millisecond of one run; atomic, so threads get different
    // numbers too.
    static std::atomic<int> made{0};
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return (fs::path(ReplayFolder(dataFolder)) /
            ("run-" + std::to_string(ms) + "-" + std::to_string(made++) + kExtension))
        .string();
}

int KeepNewestReplays(const std::string& dataFolder, int keep) {
    std::error_code ec;
    std::vector<fs::path> files;
    // If the folder is missing, the iterator is empty and sets `ec`, so the result is 0.
    for (const auto& e : fs::directory_iterator(ReplayFolder(dataFolder), ec)) {
        if (e.is_regular_file(ec) && e.path().extension() == kExtension) files.push_back(e.path());
    }
    if (static_cast<int>(files.size()) <= keep) return 0;
    // Names start with the time they were made: by name is by age (equal lengths until year 2286).
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        const std::string x = a.filename().string(), y = b.filename().string();
        return x.size() != y.size() ? x.size() < y.size() : x < y;
    });
    int removed = 0;
    // Removes from the oldest end: with 23 files and keep = 20, indexes 0 to 2 go. A file that
    // cannot be removed is not counted and does not stop the rest.
    for (size_t i = 0; i + static_cast<size_t>(keep) < files.size(); ++i) removed += fs::remove(files[i], ec) ? 1 : 0;
    return removed;
}

}  // namespace replay
