#include "fighters/Role.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/PhysicsScene.h"
#include "engine/scene/Rigidbody.h"
#include "util/Tools.h"

using engine::GameObject;
using engine::Transform;

namespace {

// The root first, then depth first in hierarchy order.
void CollectTransforms(Transform& root, std::vector<Transform*>& out) {
    out.push_back(&root);
    for (Transform* child : root.Children()) CollectTransforms(*child, out);
}

std::vector<Transform*> TransformList(Transform& root) {
    std::vector<Transform*> out;
    CollectTransforms(root, out);
    return out;
}

bool NameContains(const std::string& name, const std::string& part) {
    // An unnamed transform stands for no bone: the empty text would match every name.
    return !part.empty() && name.find(part) != std::string::npos;
}

// The placeholder's stand body goes onto the model root, definitions whole. A body the model already
// has takes both at once; a new one reads the capsule when it wakes.
void CopyStandBody(GameObject& from, GameObject& to) {
    const auto* srcBody = from.GetComponent<engine::Rigidbody>();
    const auto* srcCapsule = from.GetComponent<engine::CapsuleCollider>();
    if (srcCapsule) {
        engine::ColliderDef collider = srcCapsule->def;
        collider.shape = engine::ColliderShape::Capsule;
        auto* capsule = to.GetComponent<engine::CapsuleCollider>();
        if (!capsule) capsule = to.AddComponent<engine::CapsuleCollider>();
        capsule->ApplyDef(collider);
    }
    if (!srcBody) return;
    engine::RigidbodyDef def = srcBody->def;
    // Our bodies filter by layer and group, which Unity-style layers alone would carry.
    def.layer = to.layer;
    if (auto* body = to.GetComponent<engine::Rigidbody>()) {
        body->ApplyDef(def);
    } else {
        to.AddComponent<engine::Rigidbody>([&](engine::Rigidbody& r) { r.def = def; });
    }
}

}  // namespace

std::string Role::ModelKey(RoleTpye roleType, int gameLevel) {
    if (roleType == RoleTpye::RoleAttack) return "A" + std::to_string(gameLevel);
    if (roleType == RoleTpye::RoleDefense) return "D" + std::to_string(gameLevel);
    return {};
}

void Role::SetRoleWithID(RoleControlBase* control, int roleID, RoleTpye roleType) {
    roleControl = control;
    currentRoleType = roleType;
    initRoleShow(roleID, roleType);
}

void Role::CreateRoleWithID(int roleID, RoleTpye roleType) {
    const std::vector<engine::Template>* list = nullptr;
    if (roleType == RoleTpye::RoleAttack) list = &roleAttackObj;
    if (roleType == RoleTpye::RoleDefense) list = &roleDefenseObj;
    if (!list) {
        engine::Log("Role: no model list for role type " + std::to_string(static_cast<int>(roleType)) + " (id " +
                    std::to_string(roleID) + ")");
        return;
    }
    if (list->empty()) {
        engine::Log("Role: \"" + gameObject().name + "\" has no character models for its side");
        return;
    }
    const std::string key = ModelKey(roleType, roleControl ? roleControl->GameLevel() : -1);
    const int size = static_cast<int>(list->size());
    int index = engine::Prefs::GetInt(key, -1);
    // A stored index that no longer names a model (the list shrank) is drawn again like a fresh one.
    if (index < 0 || index >= size) {
        if (index != -1)
            engine::Log("Role: stored model " + std::to_string(index) + " under \"" + key + "\" is out of range");
        index = static_cast<int>(Tools::NewRandom().Below(static_cast<std::uint64_t>(size)));
        engine::Prefs::SetInt(key, index);
    }
    GameObject* model = gameObject().scene().Instantiate((*list)[static_cast<size_t>(index)], &transform());
    if (!model) {
        engine::Log("Role: character model " + std::to_string(index) + " is an empty template");
        return;
    }
    model->transform().SetLocalPosition(glm::vec3(0.0f));
    model->transform().SetLocalScale(glm::vec3(1.0f));
    model->transform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    actionAnimator.Reset(model->GetComponent<engine::AnimatorComponent>());
    if (!actionAnimator) engine::Log("Role: character model \"" + model->name + "\" has no animator on its root");
}

void Role::initRoleShow(int roleID, RoleTpye roleType) {
    // 1. The model.
    CreateRoleWithID(roleID, roleType);
    engine::RagdollComponent* rig = ragdoll.Get();
    if (!rig || !actionAnimator) {
        engine::Log("Role: \"" + gameObject().name + "\" cannot be built (ragdoll or model missing)");
        return;
    }
    // 2. The placeholder: the ragdoll's target root as the template left it.
    Transform* placeholderRoot = rig->TargetRoot();
    if (!placeholderRoot) {
        engine::Log("Role: \"" + gameObject().name + "\" has no placeholder target root");
        return;
    }
    GameObject& placeholder = placeholderRoot->gameObject();
    Transform& modelRoot = actionAnimator->transform();
    // 3. The muscles follow the model from now on.
    rig->SetTargetRoot(&modelRoot);
    // 4. The model list.
    const std::vector<Transform*> modelList = TransformList(modelRoot);
    // 5., 6. The model root stands in for the placeholder root: layer, stand body, capsule.
    modelRoot.gameObject().layer = placeholder.layer;
    CopyStandBody(placeholder, modelRoot.gameObject());
    // 7. The placeholder list.
    const std::vector<Transform*> placeholderList = TransformList(*placeholderRoot);
    // 8. Every model transform takes the placeholder's layer and the local pose of the placeholder
    // bones that contain its name (the last match wins).
    for (Transform* model : modelList) {
        model->gameObject().layer = placeholder.layer;
        for (Transform* slot : placeholderList) {
            if (!NameContains(slot->gameObject().name, model->gameObject().name)) continue;
            model->SetLocalPosition(slot->LocalPosition());
            model->SetLocalRotation(slot->LocalRotation());
        }
    }
    // 9. Muscles onto model bones, one relay and one pose record per matched muscle.
    RetargetMuscles(modelList);
    // 10. Both initialisation phases, after all retargeting.
    if (!rig->Initiate() || !rig->Build()) {
        engine::Log("Role: the ragdoll of \"" + gameObject().name + "\" failed to initialise");
    } else {
        // Our physical bones get their pose from the second phase; record that one as the build pose.
        RecordBonesPosRotate();
    }
    // 11., 12.
    gameObject().scene().Destroy(&placeholder);
    MakeAllBonesLive();
}

void Role::RetargetMuscles(const std::vector<Transform*>& modelList) {
    engine::RagdollComponent& rig = *ragdoll.Get();
    for (int i = 0; i < rig.MuscleCount(); ++i) {
        Transform* old = rig.MuscleTarget(i);
        GameObject* bone = rig.BoneObject(i);
        const std::string muscleName = bone ? bone->name : std::to_string(i);
        Transform* match = nullptr;
        if (old) {
            for (Transform* model : modelList) {
                if (NameContains(old->gameObject().name, model->gameObject().name)) {
                    match = model;
                    break;
                }
            }
        }
        if (!match || !bone) {
            // Contacts on this bone would never be seen: a template fault worth a loud line.
            engine::Log("Role: muscle \"" + muscleName + "\" of \"" + gameObject().name +
                        "\" matches no model bone (target \"" + (old ? old->gameObject().name : std::string("none")) +
                        "\")");
            continue;
        }
        rig.SetMuscleTarget(i, match);
        auto* relay = bone->AddComponent<ColliderCheck>();
        relay->RegCurrentRole(this, i);
        roleBones.push_back(relay);
        const Transform& t = bone->transform();
        if (!lastBonesPosRotate.emplace(relay->currentBones, PosAndRotate(t.Position(), t.Rotation())).second) {
            engine::Log("Role: bone " + std::to_string(static_cast<int>(relay->currentBones)) + " of \"" +
                        gameObject().name + "\" has a second relay (\"" + muscleName + "\")");
        }
    }
}

void Role::MakeAllBonesLive() {
    engine::RagdollComponent* rig = ragdoll.Get();
    engine::PhysicsScene* physics = engine::PhysicsScene::Current();
    for (ColliderCheck* relay : roleBones) {
        for (const auto& component : relay->gameObject().Components()) {
            if (auto* capsule = dynamic_cast<engine::CapsuleCollider*>(component.get())) {
                capsule->enabled = true;
                capsule->def.enabled = true;
            }
        }
        // The physical bone's collider lives on the ragdoll's body for its muscle.
        if (rig && rig->IsBuilt() && physics)
            physics->World().SetColliderEnabled(rig->Get().MuscleBody(relay->roleMuscle), true);
    }
}

void Role::RoleInCollider(ColliderCheck* takeCollider, const engine::Collision& collisionNode) {
    if (currentRoleType != RoleTpye::RoleDefense || !roleControl) return;
    roleControl->HandleRoleInCollider(takeCollider, collisionNode);
}

ColliderCheck* Role::GetColliderCheckByCollision(const engine::Collision& collisionNode) const {
    for (ColliderCheck* relay : roleBones) {
        if (collisionNode.other && &relay->gameObject() == collisionNode.other) return relay;
    }
    return nullptr;
}

void Role::RecordBonesPosRotate() {
    for (ColliderCheck* relay : roleBones) {
        const Transform& t = relay->transform();
        // Through the reference: the stored record changes, not a copy.
        auto it = lastBonesPosRotate.find(relay->currentBones);
        if (it != lastBonesPosRotate.end()) it->second.UpdateValue(t.Position(), t.Rotation());
    }
}

PosAndRotate Role::GetBonesPosAndRotateLast(engine::HumanoidBone bones) const {
    auto it = lastBonesPosRotate.find(bones);
    return it != lastBonesPosRotate.end() ? it->second : PosAndRotate();
}

void Role::RoleClampToStand(bool frontUp) {
    if (roleControl) roleControl->RoleClampToStand(currentRoleType, frontUp);
}

void Role::RoleLoseBalance() {
    if (roleControl) roleControl->RoleLoseBalance(currentRoleType);
    if (inDeath && currentRoleType == RoleTpye::RoleAttack) {
        if (engine::RagdollComponent* rig = ragdoll.Get()) rig->SetDead();
    }
}

void Role::RoleRegainBalance() {
    if (roleControl) roleControl->RoleRegainBalance(currentRoleType);
    MakeAllBonesLive();
}

void Role::SetRoleToDeath() { inDeath = true; }
