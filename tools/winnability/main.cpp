// The winnability run: the autoplay bot plays each attack of every catalogue table as a level of its own
// (a fresh data folder, the level code staged with --level-code, a fixed seed) and the table says how
// many attempts each took and how it ended. Attacks it cannot win within the skip limit are content
// faults, and so is an attack decided before the player could touch: every attempt resolved before its
// touch opened is counted ("early") and fails the run. The introductory attack (code -1000) is played too.
// Exits 1 when fewer than --min-rate of the attacks were won or any attempt was early.
//
//   cp_winnability --game PATH [--seed N] [--jobs J] [--min-rate R] [--only TYPE] [--seconds S]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/attacks/AttackCatalogue.h"

extern char** environ;

namespace {

struct Outcome {
    bool won = false;
    int attempts = 0;
    std::string last = "none";  ///< the last resolved outcome (or "none")
    int early = 0;              ///< attempts resolved before their touch opened
    bool firstEarly = false;    ///< the first attempt was among them
    std::string earlyOutcomes;  ///< their outcomes, comma-separated
};

struct Settings {
    std::string game;
    std::string seed = "1";
    std::string seconds = "420";  // nine slow attempts with the bot's retries fit
    int jobs = 2;
    double minRate = 0.95;
    int only = content::AttackCatalogue::kAllTypes;  ///< a single table (-1: the introductory attack), or all
};

/// Reads one run's events: the attempts of the level and whether it ended in a win.
Outcome ReadEvents(const std::string& path) {
    Outcome o;
    std::ifstream in(path);
    std::string line;
    bool touchOpen = false;  // the touch opened since the last resolved attempt
    while (std::getline(in, line)) {
        auto e = nlohmann::json::parse(line, nullptr, false);
        if (e.is_discarded()) continue;
        const std::string name = e.value("event", std::string());
        if (name == "touch_open") {
            touchOpen = true;
        } else if (name == "attack_resolved") {
            if (!touchOpen) {
                ++o.early;
                o.earlyOutcomes += (o.earlyOutcomes.empty() ? "" : ",") + e.value("outcome", std::string("?"));
                if (o.attempts == 0) o.firstEarly = true;
            }
            touchOpen = false;
            o.attempts = e.value("attempts", o.attempts + 1);
            o.last = e.value("outcome", std::string());
            if (o.last == "counter") break;
        } else if (name == "win") {
            o.won = true;
            break;
        }
    }
    if (o.last == "counter") o.won = true;
    return o;
}

pid_t Launch(const Settings& s, const content::AttackCatalogue::Entry& a, const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    const std::string data = (dir / "data").string(), events = (dir / "events.jsonl").string();
    const std::string code = std::to_string(a.code);
    std::vector<std::string> args = {s.game,         "--headless", "--autoplay", "--levels", "1",
                                     "--level-code", code,         "--seed",     s.seed,     "--seconds",
                                     s.seconds,      "--data-dir", data,         "--events", events};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, s.game.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

bool ParseArgs(int argc, char** argv, Settings& s) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return false;
        const std::string v = argv[++i];
        if (a == "--game")
            s.game = v;
        else if (a == "--seed")
            s.seed = v;
        else if (a == "--seconds")
            s.seconds = v;
        else if (a == "--jobs")
            s.jobs = std::max(1, std::atoi(v.c_str()));
        else if (a == "--min-rate")
            s.minRate = std::atof(v.c_str());
        else if (a == "--only")
            s.only = std::atoi(v.c_str());
        else
            return false;
    }
    return !s.game.empty();
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!ParseArgs(argc, argv, settings)) {
        std::fprintf(
            stderr,
            "usage: cp_winnability --game PATH [--seed N] [--jobs J] [--min-rate R] [--only TYPE] [--seconds S]\n");
        return 2;
    }
    auto loaded = content::AttackCatalogue::Load();
    if (!loaded) {
        std::fprintf(stderr, "winnability: %s\n", loaded.Error().c_str());
        return 2;
    }
    const content::AttackCatalogue& cat = *loaded.Value();
    const std::vector<content::AttackCatalogue::Entry> attacks = cat.Entries(settings.only);

    char pattern[] = "/tmp/cp_winnability.XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("winnability: mkdtemp");
        return 2;
    }
    const std::filesystem::path base = pattern;

    // A few games at a time; each writes its own events file.
    std::map<pid_t, size_t> running;
    std::vector<Outcome> outcomes(attacks.size());
    size_t next = 0;
    while (next < attacks.size() || !running.empty()) {
        while (next < attacks.size() && static_cast<int>(running.size()) < settings.jobs) {
            const pid_t pid = Launch(settings, attacks[next], base / std::to_string(next));
            if (pid < 0) {
                std::fprintf(stderr, "winnability: cannot start %s\n", settings.game.c_str());
                return 2;
            }
            running[pid] = next++;
        }
        int status = 0;
        const pid_t done = wait(&status);
        if (done < 0) break;
        auto it = running.find(done);
        if (it == running.end()) continue;
        outcomes[it->second] = ReadEvents((base / std::to_string(it->second) / "events.jsonl").string());
        running.erase(it);
    }

    std::printf("%-5s %-4s %-28s %-8s %-6s %s\n", "type", "idx", "attack", "attempts", "early", "outcome");
    int won = 0, earlyAttacks = 0, earlyAttempts = 0, earlyFirst = 0;
    for (size_t i = 0; i < attacks.size(); ++i) {
        const content::AttackCatalogue::Entry& a = attacks[i];
        const Outcome& o = outcomes[i];
        if (o.won) ++won;
        if (o.early > 0) ++earlyAttacks;
        earlyAttempts += o.early;
        if (o.firstEarly) ++earlyFirst;
        std::string outcome = o.won ? "won" : "not won (last: " + o.last + ")";
        if (o.early > 0)
            outcome += ", " + std::to_string(o.early) + " resolved before touch_open (" + o.earlyOutcomes + ")";
        std::printf("%-5d %-4d %-28s %-8d %-6d %s\n", a.type, a.index, a.name.c_str(), o.attempts, o.early,
                    outcome.c_str());
    }
    const double rate = attacks.empty() ? 0.0 : double(won) / double(attacks.size());
    std::printf("%d of %zu attacks won within 9 attempts (%.1f %%), seed %s\n", won, attacks.size(), rate * 100.0,
                settings.seed.c_str());
    std::printf("resolved before touch_open: %d attempt(s) of %d attack(s), %d of them first attempts\n", earlyAttempts,
                earlyAttacks, earlyFirst);
    std::filesystem::remove_all(base);
    return rate + 1e-9 >= settings.minRate && earlyAttempts == 0 ? 0 : 1;
}
