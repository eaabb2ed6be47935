// Simple straight drags over the whole catalogue: for every attack (and the introductory one), each limb,
// each aim part of the attacker's body and each aim error, a fresh game plays the level with a script a
// person could write: when the touch opens, press the limb's ring, drag in a straight line over 0.5 s to
// the part as drawn at that moment (plus the aim error), hold 0.3 s, let go, and wait for the outcome;
// again at every new touch, up to three attempts. Prints the whole table and a summary.
//
//   cp_drags [--seed N] [--jobs J] [--only TYPE] [--limbs hand,foot] [--offsets 0|all] [--attempts N]
//   cp_drags --case CODE LIMB PART DX DY [--seed N] [--attempts N]   (one drag, one line; used by the above)
//
// PART is chest, head, hips, thigh or knee; for --case also "centre" (the screen centre, where the
// introductory hint ends), "stay" (pick the limb and leave it) and "bot" (the autoplay bot plays).
// CP_DRAGS_DEBUG=1 prints the events and both figures' bones at every open touch, release and outcome;
// CP_DRAGS_TRACE=N prints every N frames each ragdoll's state, pins and right-fist gap (physical less
// animated) and target, and every animator's state.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/counterpose/AutoplayBot.h"
#include "apps/counterpose/GameSession.h"
#include "apps/counterpose/Options.h"
#include "apps/counterpose/ScreenView.h"
#include "apps/counterpose/Script.h"
#include "apps/counterpose/ScriptRunner.h"
#include "content/attacks/AttackCatalogue.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Device.h"
#include "engine/platform/Events.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/AnimatorComponent.h"
#include "engine/scene/RagdollComponent.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/Screen.h"
#include "util/Tools.h"

// Works in two roles from one executable. Without --case, main builds a job for each attack, limb,
// part and offset, and Spawn starts this same binary with --case for each, a limited number at a
// time. Each child plays its case in RunCase, which queues engine events and handles them between
// frames, and prints its result through Line into a file of its own. The parent parses these files
// back into results indexed by job and tallies them. Since the line is the only thing passed back,
// its field order ties the two roles together.
extern char** environ;

namespace {

// The length of each simulated frame, handed both to the session at its start and to each Frame
// call. The frame limit in RunCase multiplies by a literal 60, so a change here needs the same
// change there.
constexpr float kStep = 1.0f / 60.0f;
constexpr double kCaseSeconds = 150.0;  // game time one case may take at most

// One drag to try. The part is not checked when it comes from the command line. The offsets are
// added to the aim point after it has been projected, so they are in screen units and not in world
// units.
struct Case {
    int code = 0;
    std::string limb = "hand";  // "hand" or "foot"
    std::string part = "chest";
    float dx = 0.0f, dy = 0.0f;
};

// The defaults are also what a case reports when no attempt ever resolves: 0 attempts, outcome
// "none", not early.
struct Result {
    int attempts = 0;
    std::string outcome = "none";  // last resolved outcome, "counter" when won
    bool won = false;
    int early = 0;  // attempts resolved before their touch opened
};

// Writes eight fields separated by spaces, for example "12 hand chest 60 0 1 counter 0", which
// main reads back with >> in the same order. An outcome therefore has to be a single word. A win
// is always written as "counter", whatever outcome was last stored, because the parent recognises
// a win by that word alone.
std::string Line(const Case& c, const Result& r) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%d %s %s %g %g %d %s %d", c.code, c.limb.c_str(), c.part.c_str(), c.dx, c.dy,
                  r.attempts, r.won ? "counter" : r.outcome.c_str(), r.early);
    return buf;
}

// One case in this process: the play scene headless, help tapped, then the drag at every open touch.
Result RunCase(const Case& c, unsigned long long seed, int maxAttempts) {
    // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
    // pointer to a literal. If it fails, the default result is returned and printed like that of
    // any other case.
    char pattern[] = "/tmp/cp_drags_case.XXXXXX";
    Result result;
    if (!mkdtemp(pattern)) return result;
    engine::SetLogToStderr(false);
    // Each case has its own data folder, so cases running side by side do not share files there
    // and nothing is carried over from an earlier run.
    engine::Device::SetDataFolder(pattern);
    Tools::SetRandomSeed(seed);
    engine::AudioDevice::UseNull();
    engine::Screen::SetSize(engine::Screen::kHeadlessWidth, engine::Screen::kHeadlessHeight);
    {
        // Ownership moves to Pointer, while the plain reference stays behind for pressing and
        // releasing. The reference must not be used once Pointer::Reset has run, which is why the
        // reset comes after the block that holds the session and the runner.
        auto owned = std::make_unique<engine::ScriptPointer>();
        engine::ScriptPointer& pointer = *owned;
        engine::Pointer::SetSource(std::move(owned));
        engine::Runtime runtime;
        engine::Pointer::Attach(runtime.GetEngine());
        app::GameSession session;
        app::Options options;
        options.levelCode = c.code;
        options.autoplay = c.part == "bot";  // the bot instead of the drag (for looking into its runs)
        session.Start(runtime, &pointer, options, std::nullopt, kStep);

        // Holds the drag in progress, or null between drags. It is declared before the listener
        // because the listener captures it by reference.
        std::unique_ptr<app::ScriptRunner> runner;
        // touchOpened is a one-shot request for a drag, cleared as soon as it is acted on.
        // touchSinceResolve stays set until the next outcome and decides whether that outcome was
        // early.
        bool touchOpened = false, touchSinceResolve = false, done = false, helpTapped = false;
        double levelSince = -1.0;  // the staged level started then
        std::vector<nlohmann::json> pending;
        // The bot and the runner hear of an event at once, but this loop's own reaction waits in
        // the queue until the next iteration. That way the runner is never destroyed from inside
        // its own OnEvent call, and the session is not disturbed in the middle of a frame.
        engine::Events::SetListener([&](const nlohmann::json& e) {
            pending.push_back(e);
            if (session.bot) session.bot->OnEvent(e);
            if (std::getenv("CP_DRAGS_DEBUG") && e.value("event", std::string()) != "log")
                std::fprintf(stderr, "%s\n", e.dump().c_str());
            if (runner) runner->OnEvent(e);
        });
        app::ScreenView view(runtime.GetScene());
        std::function<void()> dump;
        dump = [&] {
            for (engine::AnimatorComponent* a : engine::AnimatorComponent::All())
                for (engine::Transform* t = &a->transform(); t; t = t->Parent())
                    if (t->gameObject().name == "Attack" || t->gameObject().name == "Defense") {
                        // The walk up the parents stops at the first ancestor named Attack or
                        // Defense, so an animator is printed once, under the nearest matching
                        // name.
                        for (auto b : {engine::HumanoidBone::RightHand, engine::HumanoidBone::LeftHand,
                                       engine::HumanoidBone::RightLowerArm})
                            if (engine::Transform* bt = a->GetBoneTransform(b))
                                std::fprintf(stderr, "anim %s %s %6.3f %6.3f %6.3f state %s\n",
                                             t->gameObject().name.c_str(),
                                             std::string(engine::HumanoidBoneName(b)).c_str(), bt->Position().x,
                                             bt->Position().y, bt->Position().z, "");
                        break;
                    }
            for (engine::RagdollComponent* r : engine::RagdollComponent::All()) {
                if (!r->IsBuilt()) continue;
                engine::Ragdoll& doll = r->Get();
                // Starts at 1, so the figure printed is the weakest pin of the doll, capped at 1.
                float minPin = 1.0f;
                for (int m = 0; m < doll.MuscleCount(); ++m) minPin = std::min(minPin, doll.PinWeight(m));
                std::fprintf(stderr, "ragdoll %s state %d for %.2f s, min pin %.2f, braced %d\n",
                             r->gameObject().name.c_str(), int(doll.State()), doll.StateTime(), minPin,
                             int(doll.IsBraced()));
            }
            for (engine::GameObject* root : runtime.GetScene().RootObjects())
                for (const char* n : {"leftFootIK", "leftHandIK"})
                    if (engine::Transform* t = root->transform().FindDeep(n))
                        std::fprintf(stderr, "%s %6.3f %6.3f %6.3f\n", n, t->Position().x, t->Position().y,
                                     t->Position().z);
            for (const char* side : {"Defense", "Attack"})
                for (engine::GameObject* root : runtime.GetScene().RootObjects())
                    if (engine::Transform* body = root->transform().FindDeep(side))
                        for (const char* b : {"DEF.hips", "DEF.spine.01", "DEF.head", "DEF.arm.L", "DEF.forarm.L",
                                              "DEF.hand.L", "DEF.arm.R", "DEF.forarm.R", "DEF.hand.R", "DEF.leg.L",
                                              "DEF.shin.L", "DEF.foot.L", "DEF.leg.R", "DEF.shin.R", "DEF.foot.R"})
                            if (engine::Transform* t = body->FindDeep(b))
                                std::fprintf(stderr, "%s %-14s %6.3f %6.3f %6.3f\n", side, b, t->Position().x,
                                             t->Position().y, t->Position().z);
        };
        // 150 s at 60 frames a second gives 9000 iterations. The limit counts simulated frames,
        // not wall time, and a case that reaches it reports whatever it has gathered so far.
        const long frames = std::lround(kCaseSeconds * 60.0);
        for (long i = 0; i < frames && !done; ++i) {
            const double now = engine::Time::GameTimeExact();
            // The queue is worked through in order and to its end even after done is set. The
            // order matters: a touch_open ahead of an attack_resolved in the same batch makes that
            // attempt a regular one.
            for (const nlohmann::json& e : pending) {
                const std::string name = e.value("event", std::string());
                // Only the start of the level with the requested code starts the clock for the
                // help tap.
                if (name == "level_start" && e.value("code", 0) == c.code) {
                    levelSince = now;
                } else if (name == "touch_open") {
                    touchOpened = touchSinceResolve = true;
                } else if (name == "attack_resolved") {
                    if (std::getenv("CP_DRAGS_DEBUG")) {
                        std::fprintf(stderr, "resolved %s at %.2f\n", e.value("outcome", std::string()).c_str(), now);
                        dump();
                    }
                    // Early means that no touch_open came since the previous outcome. For the
                    // sequence touch_open, attack_resolved, attack_resolved, the first outcome
                    // clears the flag and the second is counted, giving early = 1.
                    if (!touchSinceResolve) ++result.early;
                    touchSinceResolve = false;
                    // The event's own count is preferred; without one, the previous count is
                    // raised by one.
                    result.attempts = e.value("attempts", result.attempts + 1);
                    result.outcome = e.value("outcome", std::string());
                    // The attempt may be decided while the script is still dragging. Dropping the
                    // runner leaves its release unplayed, so the pointer is let go here by hand;
                    // otherwise the next attempt would begin with it still pressed.
                    runner.reset();
                    if (pointer.Held()) pointer.Release();
                    if (result.outcome == "counter") result.won = true;
                    if (result.won || result.attempts >= maxAttempts) done = true;
                } else if (name == "win") {
                    // A win event ends the case even if no "counter" outcome was seen; Line then
                    // still prints "counter".
                    result.won = true;
                    done = true;
                }
            }
            // Must happen before the next Frame call, which refills the queue through the
            // listener; otherwise old events would be handled twice.
            pending.clear();
            if (done) break;
            if (std::getenv("CP_DRAGS_TRACE") && i % std::atoi(std::getenv("CP_DRAGS_TRACE")) == 0) {
                std::fprintf(stderr, "t %.2f", now);
                for (engine::RagdollComponent* r : engine::RagdollComponent::All()) {
                    if (!r->IsBuilt()) continue;
                    engine::Ragdoll& doll = r->Get();
                    std::fprintf(stderr, " | st %d b %d pins", int(doll.State()), int(doll.IsBraced()));
                    for (int m = 0; m < doll.MuscleCount(); ++m) std::fprintf(stderr, " %.2f", doll.PinWeight(m));
                    const int hand = doll.FindMuscle("DEF.hand.R");
                    const glm::vec3 gap = doll.BonePose(hand).position - doll.TargetPose(hand).position;
                    std::fprintf(stderr, " gapR %.3f %.3f %.3f", gap.x, gap.y, gap.z);
                    const glm::vec3 tp = doll.TargetPose(hand).position;
                    std::fprintf(stderr, " tgtR %.3f %.3f %.3f", tp.x, tp.y, tp.z);
                    const int foot = doll.FindMuscle("DEF.foot.L");
                    const glm::vec3 fb = doll.BonePose(foot).position, ft = doll.TargetPose(foot).position;
                    std::fprintf(stderr, " footL %.3f %.3f %.3f tgt %.3f %.3f %.3f", fb.x, fb.y, fb.z, ft.x, ft.y,
                                 ft.z);
                }
                for (engine::AnimatorComponent* a : engine::AnimatorComponent::All()) {
                    const engine::AnimatorStateInfo st = a->GetAnimator().GetCurrentAnimatorStateInfo(0);
                    std::fprintf(stderr, " | %s %s %.2f sp %.2f", std::string(st.name).c_str(),
                                 std::string(st.tag).c_str(), st.normalizedTime, a->GetAnimator().GetSpeed());
                }
                std::fprintf(stderr, "\n");
            }
            // In bot mode the help tap and the scripted drag below are both skipped. The bot gets
            // its events through the listener and acts just before the frame, with the same time
            // the loop uses.
            if (session.bot) {
                session.bot->Step(now);
                runtime.Frame(kStep);
                continue;
            }
            // levelSince is -1 until the level starts, so nothing is tapped before that. The tap
            // is made once, at the first frame more than 0.3 s into the level at which the help is
            // shown and has a centre.
            if (!helpTapped && levelSince >= 0.0 && now - levelSince > 0.3 && view.Shown("help")) {
                if (auto p = view.CenterOf("help")) {
                    pointer.Press(*p);
                    // A frame runs between press and release so that the game sees the pointer
                    // down. This iteration therefore advances the game by two frames, and events
                    // from the extra one wait in the queue until the next iteration.
                    runtime.Frame(kStep);
                    pointer.Release();
                    helpTapped = true;
                }
            }
            // The aim is worked out once, at the moment the touch opens, and the drag does not
            // follow the body afterwards. If no point is found for the part, no script is made and
            // the attempt runs on without a drag.
            if (touchOpened) {
                touchOpened = false;
                if (std::getenv("CP_DRAGS_DEBUG")) dump();
                // "centre": the screen centre, where the introductory hint ends.
                auto aim =
                    c.part == "centre"
                        ? std::optional<glm::vec2>(glm::vec2(engine::Screen::Width(), engine::Screen::Height()) * 0.5f)
                        : app::AttackerPointOnScreen(runtime.GetScene(), c.part);
                if (c.part == "stay") {
                    // Picks the limb and leaves it where it stands.
                    std::string error;
                    auto commands = app::ParseScript("tap @" + c.limb + "\n", error);
                    if (commands) runner = std::make_unique<app::ScriptRunner>(std::move(*commands), pointer, view);
                } else if (aim) {
                    // For an aim point of 400, 300 and an offset of -60, 0, the second command
                    // becomes "move-to 340 300 0.5". The offset shifts only the end of the drag;
                    // the press still lands on the limb itself.
                    std::ostringstream text;
                    text << "press @" << c.limb << "\n"
                         << "move-to " << aim->x + c.dx << " " << aim->y + c.dy << " 0.5\n"
                         << "wait 0.3\n"
                         << "release\n";
                    std::string error;
                    auto commands = app::ParseScript(text.str(), error);
                    if (commands) runner = std::make_unique<app::ScriptRunner>(std::move(*commands), pointer, view);
                }
            }
            // A runner made just above takes its first step in this same iteration, before the
            // frame is simulated. Any status but Running ends it, whether the script finished or
            // failed; the loop then keeps simulating until the attempt resolves.
            if (runner && runner->Step(now) != app::ScriptRunner::Status::Running) {
                runner.reset();
                if (std::getenv("CP_DRAGS_DEBUG")) {
                    std::fprintf(stderr, "released at %.2f\n", now);
                    dump();
                }
            }
            runtime.Frame(kStep);
        }
        // The listener refers to locals of this block, so it has to be removed before they are
        // destroyed; an event sent during teardown would otherwise reach dead objects.
        engine::Events::SetListener({});
    }
    engine::Pointer::Reset();
    std::filesystem::remove_all(pattern);
    return result;
}

// The seed is kept as text so that each child gets exactly what was typed. The jobs, only, limbs
// and allOffsets fields matter only to the parent; a child uses just the seed and the attempts.
struct Settings {
    std::string seed = "1";
    int jobs = 6;
    int only = content::AttackCatalogue::kAllTypes;
    std::vector<std::string> limbs{"hand", "foot"};
    bool allOffsets = true;
    int attempts = 3;
};

// Needs a key for every limb that --limbs accepts, because main looks parts up with at(), which
// throws on a missing key. With 3 parts for the hand, 4 for the foot and 5 offsets, the full run
// has 35 cases per attack.
const std::map<std::string, std::vector<std::string>>& Parts() {
    static const std::map<std::string, std::vector<std::string>> parts{{"hand", {"chest", "head", "hips"}},
                                                                       {"foot", {"hips", "thigh", "knee", "chest"}}};
    return parts;
}

// Starts one child and returns its process id without waiting, or -1 if it could not be started.
// The child's standard output replaces the contents of the given file, and its standard error is
// dropped, so debug and trace output is only visible when a case is run by hand with --case.
pid_t Spawn(const std::string& self, const Case& c, const Settings& s, const std::string& out) {
    std::vector<std::string> args = {self,
                                     "--case",
                                     std::to_string(c.code),
                                     c.limb,
                                     c.part,
                                     std::to_string(c.dx),
                                     std::to_string(c.dy),
                                     "--seed",
                                     s.seed,
                                     "--attempts",
                                     std::to_string(s.attempts)};
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must be complete by now and must stay
    // unchanged until posix_spawn returns. The closing null marks the end of the list.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Accepts only text that is a finite number from start to end: "12" and "-60.000000" pass, while
// "", "12x", "inf" and "nan" do not. out is written even on failure, so callers must check the
// result before using it.
bool ParseNumber(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end && *end == '\0' && end != text && std::isfinite(out);
}

// Returns 2, the exit code for a run that could not be carried out, as distinct from 1 for a
// completed run with failures.
int Usage() {
    std::fprintf(stderr,
                 "usage: cp_drags [--seed N] [--jobs J] [--only TYPE] [--limbs hand,foot] [--offsets 0|all] "
                 "[--attempts N]\n       cp_drags --case CODE LIMB PART DX DY [--seed N] [--attempts N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    std::optional<Case> one;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--case") {
            // Five values must follow. In "cp_drags --case 12 hand chest 0 0", argc is 7 and i is
            // 1, so the last value sits at index 6 and the check passes.
            if (i + 5 >= argc) return Usage();
            Case c;
            double code, dx, dy;
            if (!ParseNumber(argv[i + 1], code) || !ParseNumber(argv[i + 4], dx) || !ParseNumber(argv[i + 5], dy))
                return Usage();
            c.code = int(code);
            c.limb = argv[i + 2];
            c.part = argv[i + 3];
            c.dx = float(dx);
            c.dy = float(dy);
            if (c.limb != "hand" && c.limb != "foot") return Usage();
            one = c;
            i += 5;
            continue;
        }
        if (i + 1 >= argc) return Usage();
        const std::string v = argv[++i];
        double n = 0;
        // The range checks are part of the conditions, so a known option with a bad value, such as
        // "--jobs 0", matches no branch and ends in the usage message like an unknown option.
        if (a == "--seed")
            s.seed = v;
        else if (a == "--jobs" && ParseNumber(v.c_str(), n) && n >= 1 && n <= 64)
            s.jobs = int(n);
        else if (a == "--only" && ParseNumber(v.c_str(), n))
            s.only = int(n);
        else if (a == "--attempts" && ParseNumber(v.c_str(), n) && n >= 1 && n <= 20)
            s.attempts = int(n);
        else if (a == "--offsets")
            s.allOffsets = v != "0";
        else if (a == "--limbs") {
            // The given list replaces the default one. A name given twice is kept twice, so its
            // cases are run and counted twice.
            s.limbs.clear();
            std::stringstream list(v);
            for (std::string limb; std::getline(list, limb, ',');) {
                if (limb != "hand" && limb != "foot") return Usage();
                s.limbs.push_back(limb);
            }
        } else
            return Usage();
    }
    // Checked here for both roles, so a bad seed stops the parent before it starts any child.
    double seed = 1;
    if (!ParseNumber(s.seed.c_str(), seed) || seed < 0) return Usage();
    // A child exits with 0 even when the drag loses; the outcome travels in the printed line, not
    // in the exit code.
    if (one) {
        const Result r = RunCase(*one, static_cast<unsigned long long>(seed), s.attempts);
        std::printf("%s\n", Line(*one, r).c_str());
        return 0;
    }

    auto loaded = content::AttackCatalogue::Load();
    if (!loaded) {
        std::fprintf(stderr, "drags: %s\n", loaded.Error().c_str());
        return 2;
    }
    const content::AttackCatalogue& cat = *loaded.Value();
    const std::vector<content::AttackCatalogue::Entry> attacks = cat.Entries(s.only);
    std::vector<glm::vec2> offsets{{0, 0}};
    if (s.allOffsets) offsets = {{0, 0}, {60, 0}, {-60, 0}, {0, 60}, {0, -60}};
    // The attack is kept as an index into attacks, since the tallies below are keyed by that index
    // and names and types are looked up through it.
    struct Job {
        size_t attack;
        Case c;
    };
    std::vector<Job> jobs;
    // A job's position in this list is also the name of its output file, its slot in results and
    // its row in the table.
    for (size_t a = 0; a < attacks.size(); ++a)
        for (const std::string& limb : s.limbs)
            for (const std::string& part : Parts().at(limb))
                for (glm::vec2 o : offsets) jobs.push_back({a, Case{attacks[a].code, limb, part, o.x, o.y}});

    char pattern[] = "/tmp/cp_drags.XXXXXX";
    if (!mkdtemp(pattern)) return 2;
    const std::filesystem::path base = pattern;
    // The resolved path of the running binary lets the children start whatever the working
    // directory and however the parent was invoked. It relies on the Linux /proc file system.
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    std::map<pid_t, size_t> running;
    // Sized in advance and filled by job index, so the table keeps its order although children
    // finish in any order.
    std::vector<Result> results(jobs.size());
    size_t next = 0;
    while (next < jobs.size() || !running.empty()) {
        // Fills the free slots first, then blocks until one child ends, so no more than s.jobs
        // children run at once.
        while (next < jobs.size() && int(running.size()) < s.jobs) {
            const pid_t pid = Spawn(self, jobs[next].c, s, (base / std::to_string(next)).string());
            if (pid < 0) return 2;
            running[pid] = next++;
        }
        int status = 0;
        const pid_t done = wait(&status);
        if (done < 0) break;
        auto it = running.find(done);
        if (it == running.end()) continue;
        std::ifstream in(base / std::to_string(it->second));
        std::string code, limb, part, outcome;
        float dx, dy;
        Result& r = results[it->second];
        // The child has exited, so its file is complete. The exit status is not consulted: a child
        // that died before printing leaves a file that fails to parse, and that shows up as
        // "crashed". The first five fields only repeat the case and are read to get past them.
        if (!(in >> code >> limb >> part >> dx >> dy >> r.attempts >> outcome >> r.early)) outcome = "crashed";
        r.outcome = outcome;
        r.won = outcome == "counter";
        // Done as soon as the child is dealt with, because the system may give the same process id
        // to a later child.
        running.erase(it);
    }
    std::filesystem::remove_all(base);

    std::printf("%-5s %-26s %-5s %-6s %-9s %-8s %s\n", "type", "attack", "limb", "part", "offset", "attempts",
                "outcome");
    // Summary counters.
    std::map<std::string, std::pair<int, int>> byDrag;            // limb/part/offset -> won, total
    std::map<size_t, std::map<std::string, bool>> attackLimbWon;  // attack -> limb -> some centred drag won
    std::map<size_t, std::map<std::string, bool>> attackLimbAny;  // attack -> limb -> any drag won
    std::map<std::string, std::pair<int, int>> offsetByLimb;      // limb -> won, total among offset drags
    int early = 0;
    for (size_t j = 0; j < jobs.size(); ++j) {
        const Job& job = jobs[j];
        const Result& r = results[j];
        char offset[32];
        std::snprintf(offset, sizeof offset, "%+d,%+d", int(job.c.dx), int(job.c.dy));
        std::printf("%-5d %-26s %-5s %-6s %-9s %-8d %s%s\n", attacks[job.attack].type, attacks[job.attack].name.c_str(),
                    job.c.limb.c_str(), job.c.part.c_str(), offset, r.attempts, r.won ? "counter" : r.outcome.c_str(),
                    r.early ? " (resolved before touch_open)" : "");
        early += r.early;
        // The four shifted aims share one row while the centred one has its own, so over 10
        // attacks "hand to chest centred" has a total of 10 and "hand to chest off 60px" one of
        // 40.
        auto& d =
            byDrag[job.c.limb + " to " + job.c.part + (job.c.dx == 0 && job.c.dy == 0 ? " centred" : " off 60px")];
        d.second += 1;
        d.first += r.won;
        if (job.c.dx == 0 && job.c.dy == 0)
            attackLimbWon[job.attack][job.c.limb] |= r.won;
        else {
            offsetByLimb[job.c.limb].second += 1;
            offsetByLimb[job.c.limb].first += r.won;
        }
        attackLimbAny[job.attack][job.c.limb] |= r.won;
    }
    std::printf("\nwins within %d attempts by drag:\n", s.attempts);
    for (auto& [name, wt] : byDrag) std::printf("  %-28s %4d of %4d\n", name.c_str(), wt.first, wt.second);
    for (auto& [limb, wt] : offsetByLimb)
        std::printf("  %-28s %4d of %4d aimed 60 px off\n", (limb + " (all parts)").c_str(), wt.first, wt.second);
    int failedAttacks = 0;
    std::map<int, std::map<std::string, bool>> typeWon;
    for (size_t a = 0; a < attacks.size(); ++a) {
        for (const std::string& limb : s.limbs) {
            const bool won = attackLimbWon[a][limb];
            // A type counts as won by a limb once at least one of its attacks is. If one of a
            // type's four attacks has a centred hand win, the other three are listed as failures
            // but the type passes for the hand.
            typeWon[attacks[a].type][limb] |= won;
            if (!won) {
                ++failedAttacks;
                std::printf("  no centred %s drag wins %s\n", limb.c_str(), attacks[a].name.c_str());
            }
        }
    }
    int failedTypes = 0;
    for (auto& [type, limbs] : typeWon)
        for (const std::string& limb : s.limbs)
            if (!limbs[limb]) {
                ++failedTypes;
                std::printf("  attack type %d: no centred %s drag wins\n", type, limb.c_str());
            }
    std::printf(
        "attack/limb pairs without a winning centred drag: %d of %zu; types without: %d; resolved before "
        "touch_open: %d\n",
        failedAttacks, attacks.size() * s.limbs.size(), failedTypes, early);
    // Single attacks without a winning drag are reported but do not fail the run. It fails when
    // some type has no centred win for one of the limbs, or when any attempt was early; drags
    // aimed off centre affect the exit code only through early attempts.
    return failedTypes == 0 && early == 0 ? 0 : 1;
}
