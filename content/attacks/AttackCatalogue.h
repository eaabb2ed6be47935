#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/Result.h"
#include "fighters/ActionClip.h"

namespace content {

/// How one catalogue entry was made (for tools and checks; the game needs only the ActionClip).
struct AttackSource {
    int type = 0;           ///< table index 0..10, -1 for the introductory attack
    int index = 0;          ///< position in its table
    std::string motion;     ///< motion template name in motions.json
    char side = 'R';        ///< 'L' or 'R': the striking side
    float height = 0.0f;    ///< aim height, metres
    float distance = 0.0f;  ///< attacker root to defender centre at the attack position, metres
};

/// The attacker's whole catalogue: the eleven attack tables in attack-type order, the introductory
/// attack and the attacker's animator controller, synthesised from assets/attacks/ (moves.json,
/// motions.json, catalogue.json) on the standard humanoid.
///
/// Attack position: the attacker spawns `SpawnDistance()` in front of the defender (who stands at the
/// origin facing +z) and steps moveFrontLength + MoveLengthIndex() toward it, so it attacks from
/// z = SpawnDistance() - moveFrontLength - MoveLengthIndex(), facing -z. Each entry's moveFrontLength is
/// derived from the distance its motion strikes from.
class AttackCatalogue {
public:
    /// Number of attack tables.
    static constexpr int kTypeCount = 11;
    /// The tables' names, in attack-type order.
    static constexpr std::array<std::string_view, kTypeCount> kTableNames = {
        "animationElbowClip",   "animationHandDownClip", "animationHandDunClip", "animationHandMidClip",
        "animationHandTopClip", "animationHandClip",     "animationLegDownClip", "animationLegDunClip",
        "animationLegJumpClip", "animationLegMidClip",   "animationLegTopClip"};

    /// Loads and synthesises everything; fails with the first problem found in the assets.
    static engine::Result<std::shared_ptr<const AttackCatalogue>> Load();
    /// The catalogue built once per run (Load on first use); null, after a log line, when the assets are bad.
    static std::shared_ptr<const AttackCatalogue> Shared();

    /// Table `type` (0..10); asserts on a bad type.
    const std::vector<ActionClip>& Table(int type) const;
    /// All eleven tables, attack-type order.
    const std::array<std::vector<ActionClip>, kTypeCount>& Tables() const { return tables_; }
    /// The introductory attack, played for attack types outside 0..10.
    const ActionClip& TipClip() const { return tip_; }
    /// How each entry of table `type` was made, same order as Table(type).
    const std::vector<AttackSource>& Sources(int type) const;
    /// How the introductory attack was made.
    const AttackSource& TipSource() const { return tipSource_; }

    /// The attacker's animator controller (its "Attack" clip is the placeholder the level's attack replaces).
    const std::shared_ptr<const engine::AnimatorController>& Controller() const { return controller_; }
    /// The skeleton the clips were solved on.
    const engine::Skeleton& Skeleton() const { return *skeleton_; }
    /// Extra approach distance every attack adds to its moveFrontLength (the action controller's moveLengthIndex).
    float MoveLengthIndex() const { return moveLengthIndex_; }
    /// Distance from the defender at which the attacker spawns, along +z.
    float SpawnDistance() const { return spawnDistance_; }
    /// World z of the attacker's root when it performs `attack`.
    float AttackPositionZ(const ActionClip& attack) const {
        return spawnDistance_ - attack.moveFrontLength - moveLengthIndex_;
    }
    /// Number of attacks over all tables (the introductory one not counted).
    int Count() const;

    /// One playable attack and the level code that stages it (scenery 0).
    struct Entry {
        int type = 0;   ///< its table, -1 for the introductory attack
        int index = 0;  ///< its place in the table
        std::string name;
        int code = 0;
    };
    /// The introductory attack (when `type` is -1 or `kAllTypes`), then every attack of table `type` (or
    /// of every table), in table order.
    static constexpr int kAllTypes = -100;
    std::vector<Entry> Entries(int type = kAllTypes) const;

private:
    AttackCatalogue() = default;

    std::optional<engine::Skeleton> skeleton_;
    std::array<std::vector<ActionClip>, kTypeCount> tables_;
    std::array<std::vector<AttackSource>, kTypeCount> sources_;
    ActionClip tip_;
    AttackSource tipSource_;
    std::shared_ptr<const engine::AnimatorController> controller_;
    float moveLengthIndex_ = 0.0f;
    float spawnDistance_ = 1.5f;
};

}  // namespace content
