/*
 * Checks the scene's life cycle: when components wake, start, update and are destroyed, how
 * activation passes down the hierarchy, and how tags, templates and reloads behave. Recorder
 * components append their label and the callback name to a shared log, and the fixture owns that
 * log together with the engine. Most tests change the scene, run Engine::Frame and compare the log
 * or the objects left. Destroy takes effect at the end of a frame, while DestroyImmediate acts
 * during the call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

using namespace engine;

namespace {

std::vector<std::string>* g_log = nullptr;

struct Recorder : Component {
    std::string label;
    void Awake() override { g_log->push_back(label + ".Awake"); }
    void Start() override { g_log->push_back(label + ".Start"); }
    void Update() override { g_log->push_back(label + ".Update"); }
    void OnDestroy() override {
        // The fixture's destructor clears g_log before its members are destroyed, so components
        // that die with the engine find null here and log nothing.
        if (g_log) g_log->push_back(label + ".OnDestroy");
    }
};

// The member order matters: log is declared before engine, so it is destroyed after it, and scene
// is a reference into engine and must follow it.
struct SceneTest : ::testing::Test {
    std::vector<std::string> log;
    Engine engine;
    Scene& scene = engine.GetScene();
    SceneTest() { g_log = &log; }
    ~SceneTest() override { g_log = nullptr; }
    // The label is set in the setup callback because Awake runs inside AddComponent; set
    // afterwards, it would be missing from the Awake entry.
    Recorder* Add(GameObject* go, std::string label) {
        return go->AddComponent<Recorder>([&](Recorder& r) { r.label = std::move(label); });
    }
};

}  // namespace

TEST_F(SceneTest, LifecycleRunsAwakeAtAddStartBeforeFirstUpdateAndDestroyAtFrameEnd) {
    GameObject* go = scene.CreateGameObject("a");
    Add(go, "a");
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake"})) << "setup runs before Awake, Awake at once";
    engine.Frame(0.1f);
    engine.Frame(0.1f);
    scene.Destroy(go);
    // Destroy only marks the object, so OnDestroy is not in the log until the next frame ends.
    EXPECT_EQ(log.back(), "a.Update");
    engine.Frame(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.Start", "a.Update", "a.Update", "a.OnDestroy"}))
        << "a component pending destroy gets no update";
    EXPECT_EQ(scene.ObjectCount(), 0u);
}

TEST_F(SceneTest, InactiveObjectsWakeWhenActivated) {
    GameObject* parent = scene.CreateGameObject("p");
    parent->SetActive(false);
    // The child is active itself but has an inactive parent, so its component gets neither Awake
    // nor Start yet.
    GameObject* child = scene.CreateGameObject("c", &parent->transform());
    Add(child, "c");
    engine.Frame(0.1f);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    parent->SetActive(true);
    engine.Frame(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"c.Awake", "c.Start", "c.Update"}));
}

TEST_F(SceneTest, TemplatesBuildUnderAParentAndTagsAreFound) {
    Template tpl{[](Scene& s, Transform* parent) {
        GameObject* root = s.CreateGameObject("tpl", parent);
        root->tag = "Marked";
        s.CreateGameObject("inner", &root->transform());
        return root;
    }};
    GameObject* holder = scene.CreateGameObject("holder");
    GameObject* made = scene.Instantiate(tpl, &holder->transform());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->transform().Parent(), &holder->transform());
    EXPECT_EQ(scene.FindWithTag("Marked"), made);
    EXPECT_NE(made->transform().Find("inner"), nullptr);
    EXPECT_EQ(scene.FindWithTag("Nothing"), nullptr);
    // A template without a build function yields null instead of an object.
    EXPECT_EQ(scene.Instantiate(Template{}, nullptr), nullptr);
    scene.Destroy(made);
    EXPECT_EQ(scene.FindWithTag("Marked"), nullptr) << "an object pending destroy is not found";
}

TEST_F(SceneTest, ReloadRebuildsTheSceneAndKeepsMarkedObjects) {
    int builds = 0;
    scene.SetBuilder([&](Scene& s) {
        ++builds;
        GameObject* root = s.CreateGameObject("level");
        Add(root, "level" + std::to_string(builds));
        // The builder runs on every load, but the hub survives reloads. Without this check each
        // load would add another one.
        if (!s.FindWithTag("Keep")) {
            GameObject* hub = s.CreateGameObject("hub");
            hub->tag = "Keep";
            s.CreateGameObject("child", &hub->transform());
            s.DontDestroyOnLoad(hub);
        }
    });
    // Load builds at once, while RequestLoad is carried out by a following frame. One load here
    // and three in the loop give the 4 builds.
    scene.Load();
    Ref<GameObject> hub(scene.FindWithTag("Keep"));
    // This refers to the level of the first build, so it must be empty after the reloads although
    // a newer object has the same name.
    Ref<GameObject> level(scene.Find("level"));
    for (int i = 0; i < 3; ++i) {
        engine.Frame(0.1f);
        scene.RequestLoad();
        engine.Frame(0.1f);
    }
    EXPECT_EQ(builds, 4);
    EXPECT_EQ(scene.LoadCount(), 4);
    EXPECT_TRUE(hub);
    EXPECT_EQ(scene.FindGameObjectsWithTag("Keep").size(), 1u);
    EXPECT_NE(hub->transform().Find("child"), nullptr);
    EXPECT_FALSE(level);
    // The two roots are the kept hub and the newest level.
    EXPECT_EQ(scene.RootObjects().size(), 2u);
    EXPECT_NE(std::find(log.begin(), log.end(), "level1.OnDestroy"), log.end());
}

TEST_F(SceneTest, DestroyDuringUpdateAndDoubleDestroyAreSafe) {
    struct Killer : Component {
        GameObject* victim = nullptr;
        void Update() override {
            gameObject().scene().Destroy(victim);
            // The second call hits an object that is already pending; its OnDestroy must still run
            // just once.
            gameObject().scene().Destroy(victim);
            gameObject().scene().Destroy(&gameObject());
        }
    };
    GameObject* a = scene.CreateGameObject("a");
    GameObject* b = scene.CreateGameObject("b", &a->transform());
    GameObject* victim = scene.CreateGameObject("v");
    Add(victim, "v");
    // The killer sits on a child object, so destroying itself must also remove it from the child
    // list of a.
    b->AddComponent<Killer>([&](Killer& k) { k.victim = victim; });
    engine.Frame(0.1f);
    EXPECT_EQ(scene.ObjectCount(), 1u) << "only the parent of the self-destroyed child is left";
    EXPECT_EQ(a->transform().ChildCount(), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "v.OnDestroy"), 1);
}

TEST_F(SceneTest, ActiveInHierarchyFollowsSetActiveAndReparenting) {
    GameObject* a = scene.CreateGameObject("a");
    GameObject* b = scene.CreateGameObject("b", &a->transform());
    GameObject* c = scene.CreateGameObject("c", &b->transform());
    GameObject* other = scene.CreateGameObject("other");
    struct Step {
        const char* what;
        std::function<void()> act;
        bool a, b, c;
    };
    // The steps build on each other, so their order matters. An object counts as active when its
    // own flag and those of all its ancestors are set: c keeps its own flag on throughout, and its
    // result changes only with the chain above it.
    const Step steps[] = {
        {"start", [] {}, true, true, true},
        {"root off", [&] { a->SetActive(false); }, false, false, false},
        {"child off under an inactive root", [&] { b->SetActive(false); }, false, false, false},
        {"root on, child still off", [&] { a->SetActive(true); }, true, false, false},
        {"grandchild moved to an active parent", [&] { c->transform().SetParent(&other->transform()); }, true, false,
         true},
        {"its new parent off", [&] { other->SetActive(false); }, true, false, false},
        {"moved back under the inactive child", [&] { c->transform().SetParent(&b->transform()); }, true, false, false},
        {"child on", [&] { b->SetActive(true); }, true, true, true},
        {"grandchild to the top level", [&] { c->transform().SetParent(nullptr); }, true, true, true},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(a->activeInHierarchy(), s.a) << s.what;
        EXPECT_EQ(b->activeInHierarchy(), s.b) << s.what;
        EXPECT_EQ(c->activeInHierarchy(), s.c) << s.what;
    }
}

TEST_F(SceneTest, ThePhaseOrderSurvivesImmediateDestroysAndAddsDuringAPhase) {
    struct Early : Recorder {
        // The negative order puts this component ahead of the others in Update although it is
        // added last.
        int ExecutionOrder() const override { return -10; }
    };
    struct Spawner : Component {
        Recorder* victim = nullptr;
        bool spawned = false;
        void Update() override {
            if (victim) gameObject().scene().DestroyImmediate(victim);  // a later one in this phase
            // Cleared so that the next frame does not destroy the freed component again.
            victim = nullptr;
            if (!spawned) {
                spawned = true;
                auto* late = gameObject().AddComponent<Recorder>([](Recorder& r) { r.label = "late"; });
                (void)late;
            }
        }
    };
    GameObject* go = scene.CreateGameObject("go");
    auto* spawner = go->AddComponent<Spawner>();
    Recorder* victim = Add(go, "victim");
    // The victim was added after the spawner and has the same order, so its turn in the phase
    // comes later and it is freed before its first Update.
    spawner->victim = victim;
    go->AddComponent<Early>([](Early& e) { e.label = "early"; });
    // Drops the Awake entries of the setup, so the list below starts with the first frame.
    log.clear();
    engine.Frame(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"victim.Start", "early.Start", "early.Update", "victim.OnDestroy",
                                             "late.Awake"}))
        << "starts in creation order, updates by execution order; one freed mid-phase is skipped, one added waits";
    log.clear();
    engine.Frame(0.1f);
    // The component added during the last frame had its Awake then; its Start and first Update
    // come in this frame.
    EXPECT_EQ(log, (std::vector<std::string>{"late.Start", "early.Update", "late.Update"}));
}
