// Prints the attack catalogue: type, index, clip name, ready stance, striking bones, approach length
// (moveFrontLength), clip length and the contact window (first and last clip fraction at which a
// striking bone touches a standing defender, sampled from the attack position).
#include <cstdio>
#include <string>

#include "content/attacks/AttackCatalogue.h"
#include "content/attacks/AttackReach.h"

namespace {

const char* StanceName(ActionReady ready) {
    switch (ready) {
        case ActionReady::ReadyStand:
            return "stand";
        case ActionReady::ReadyDun:
            return "dun";
        case ActionReady::ReadyLower:
            return "lower";
    }
    // Reached only when the value is none of the three stances above.
    return "?";
}

void PrintRow(const content::AttackCatalogue& cat, int type, int index, const ActionClip& a) {
    std::string bones;
    for (engine::HumanoidBone b : a.attackBones) {
        if (!bones.empty()) bones += ",";
        bones += std::string(engine::HumanoidBoneName(b));
    }
    content::AttackReach reach;
    // The job holds pointers to the skeleton, the attack and reach, so all three must outlive Run,
    // which leaves its result in reach.
    content::AttackReachJob job{
        .skeleton = &cat.Skeleton(), .attack = &a, .rootZ = cat.AttackPositionZ(a), .output = &reach};
    std::string window = "none";
    // The window stays "none" both when the job fails and when no striking bone touches the
    // defender.
    if (job.Run() && reach.reached) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f-%.2f", reach.first, reach.last);
        window = text;
    }
    std::printf("%4d %3d  %-24s %-6s %-44s %6.2f %5.2f  %s\n", type, index, a.clip->name.c_str(),
                StanceName(a.actionReady), bones.c_str(), a.moveFrontLength, a.clip->length, window.c_str());
}

}  // namespace

int main() {
    auto loaded = content::AttackCatalogue::Load();
    if (!loaded) {
        // On failure the reason goes to stderr and nothing to stdout, so a redirected table stays
        // empty.
        std::fprintf(stderr, "catalogue: %s\n", loaded.Error().c_str());
        return 1;
    }
    // This reference is reached through loaded, which therefore stays in scope until the end of
    // main.
    const content::AttackCatalogue& cat = *loaded.Value();
    // The widths repeat those of the row format in PrintRow, with "type idx" standing over the %4d
    // and %3d columns; change both together.
    std::printf("type idx  %-24s %-6s %-44s %6s %5s  %s\n", "name", "stance", "striking bones", "approach", "len",
                "contact");
    for (int type = 0; type < content::AttackCatalogue::kTypeCount; ++type) {
        std::printf("# %s (%zu)\n", std::string(content::AttackCatalogue::kTableNames[size_t(type)]).c_str(),
                    cat.Table(type).size());
        // The index starts again at 0 in each table, so a row is identified by type and index
        // together.
        int index = 0;
        for (const ActionClip& a : cat.Table(type)) PrintRow(cat, type, index++, a);
    }
    std::printf("# tipClip\n");
    // The tip clip is printed apart from the tables, with type -1 to keep it distinct from their
    // rows.
    PrintRow(cat, -1, 0, cat.TipClip());
    std::printf("%d attacks; attack position z = %.2f - moveFrontLength - %.2f\n", cat.Count(), cat.SpawnDistance(),
                cat.MoveLengthIndex());
    return 0;
}
