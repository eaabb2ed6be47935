/*
 * Gives each test a runtime with a floor and a recorded log, and puts bodies into it. Build
 * instantiates the template of the side, places its root and lets SetRoleWithID assemble the role.
 */
#include "FigureFixture.h"
#include "support/SceneFigure.h"

#include "content/figures/BodyTemplate.h"
#include "engine/anim/AnimatorControllerDef.h"
#include "engine/anim/Clip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/Rigidbody.h"

using namespace engine;

namespace figtest {

FigureFixture::FigureFixture() {
    Device::SetDataFolder(dir.Path());
    SetLogToStderr(false);
    // Added before the runtime exists, so lines logged while it starts are recorded too.
    sink = AddLogSink([this](std::string_view line) { logs.emplace_back(line); });
    runtime = std::make_unique<Runtime>();
    testsupport::MakeFloor(*runtime);
    floor = Scene().Find("Floor");
}

FigureFixture::~FigureFixture() {
    runtime.reset();
    RemoveLogSink(sink);  // the sink writes to `logs`, which goes before the context
}

Role* FigureFixture::Build(RoleTpye side, glm::vec3 position, float yawDegrees, RoleControlBase* control) {
    Template body = side == RoleTpye::RoleAttack ? content::AttackBodyTemplate() : content::DefenseBodyTemplate();
    GameObject* root = Scene().Instantiate(body);
    // Placed before SetRoleWithID, so the body is assembled where it will stand.
    root->transform().SetPositionAndRotation(position, Euler(0, yawDegrees, 0));
    Role* role = root->GetComponent<Role>();
    role->SetRoleWithID(control, 0, side);
    return role;
}

void FigureFixture::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) runtime->Frame(kFrame);
}

int FigureFixture::Logged(const std::string& part) const {
    int n = 0;
    // Counts lines, not occurrences: a line holding the text twice adds one.
    for (const std::string& line : logs) n += line.find(part) != std::string::npos;
    return n;
}

}  // namespace figtest
