/*
 * Runs scenes, objects and components without a window and checks the exact order of their
 * lifecycle hooks. Many tests attach Recorder components that write "tag.hook" into a Journal,
 * move time on with step() or advance(), and compare the journal with an expected list, clearing
 * it between phases. Awake and enable happen as soon as an object in a loaded scene becomes
 * active. Start and update wait for the next step, and destroyed objects are torn down when a step
 * ends.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/Log.h"
#include "runtime/Prefab.h"
#include "runtime/Runtime.h"
#include "RuntimeTestSupport.h"

using namespace rt;
using rt::test::only;
using rt::test::Recorder;
using Journal = std::vector<std::string>;

namespace {

// Loads an empty scene for tests that build their objects by hand.
Scene* loadEmptyScene(Runtime& rt) {
  // Uses scene index 0, so a caller must not need that index for a scene of its own. The returned
  // pointer is borrowed from the runtime.
  rt.scenes().registerScene(0, "S", [](Scene&) {});
  rt.scenes().loadScene(0);
  return rt.scenes().activeScene();
}

// Gives the position of the first match, or -1 when the entry is absent.
int indexOf(const Journal& j, const std::string& e) {
  auto it = std::find(j.begin(), j.end(), e);
  return it == j.end() ? -1 : static_cast<int>(it - j.begin());
}

// Looks up a sibling in awake: works only when the whole tree exists before awake runs.
class NeedsSibling : public Component {
 public:
  void awake() override { found = sceneObject().getComponent<Recorder>() != nullptr; }
  bool found = false;
};

// Single-instance pattern: a later duplicate destroys its own object when it awakes.
class Single : public Component {
 public:
  // Static, so it outlives any one Runtime and carries over between tests in the same process
  // unless cleared.
  static inline Single* instance = nullptr;
  void awake() override {
    if (instance && instance != this) {
      // Destroying does not leave the function. The return keeps the duplicate from taking over
      // instance and from being kept across scenes.
      sceneObject().destroy();
      return;
    }
    instance = this;
    sceneObject().keepAcrossScenes();
  }
  void onDestroy() override {
    // The check matters when a duplicate is torn down: without it the survivor's pointer would be
    // cleared.
    if (instance == this) instance = nullptr;
  }
};

}  // namespace

TEST(Lifecycle, SceneLoadRunsEveryAwakeAndEnableBeforeAnyStartAndStartBeforeUpdate) {
  Journal j;  // outlives the runtime, whose teardown still records
  Runtime rt;
  rt.scenes().registerScene(0, "Boot", [&](Scene& s) {
    auto& a = s.createObject("A");
    a.addComponent<Recorder>(j, "a1");
    a.addComponent<Recorder>(j, "a2");
    a.createChild("B").addComponent<Recorder>(j, "b");
    s.createObject("C").addComponent<Recorder>(j, "c");
    EXPECT_TRUE(j.empty()) << "nothing awakes while the builder runs";
  });
  ASSERT_EQ(rt.scenes().loadScene(0), SceneLoadResult::Loaded);
  // Depth first in creation order. Awake and enable come as a pair for each component, not as two
  // passes over the scene.
  EXPECT_EQ(j, (Journal{"a1.awake", "a1.enable", "a2.awake", "a2.enable", "b.awake", "b.enable",
                        "c.awake", "c.enable"}));
  j.clear();
  rt.step(1 / 60.0f);
  // Here there are two passes: every start is done before the first update, so an update can rely
  // on what any start has set up.
  EXPECT_EQ(j, (Journal{"a1.start", "a2.start", "b.start", "c.start", "a1.update", "a2.update",
                        "b.update", "c.update"}));
  j.clear();
  rt.step(1 / 60.0f);
  // Start is a one-time hook; the second frame has just the four updates.
  EXPECT_TRUE(only(j, "start").empty());
  EXPECT_EQ(only(j, "update").size(), 4u);
}

TEST(Lifecycle, DeactivatingAParentDisablesBelowAndReactivatingEnablesWithoutSecondAwake) {
  Journal j;  // outlives the runtime, whose teardown still records
  Runtime rt;
  Scene* scene = loadEmptyScene(rt);
  auto& parent = scene->createObject("P");
  parent.addComponent<Recorder>(j, "p");
  auto& child = parent.createChild("C");
  child.addComponent<Recorder>(j, "c");
  rt.step(1 / 60.0f);
  j.clear();

  parent.setActive(false);
  EXPECT_EQ(j, (Journal{"c.disable", "p.disable"})) << "children first on the way down";
  // The child's own flag stays true. It is inactive merely because its parent is, which is why
  // reactivating the parent brings it back.
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());
  j.clear();
  rt.step(1 / 60.0f);
  EXPECT_TRUE(j.empty()) << "inactive objects do not update";

  parent.setActive(true);
  EXPECT_EQ(j, (Journal{"p.enable", "c.enable"})) << "parent first on the way up, no awake";
}

TEST(Lifecycle, ObjectCreatedInactiveAwakesOnlyWhenActivatedAndStartsBeforeItsFirstUpdate) {
  Journal j;  // outlives the runtime, whose teardown still records
  Runtime rt;
  Scene* scene = loadEmptyScene(rt);
  rt.step(1 / 60.0f);

  auto& o = scene->createObject("Late");
  // Must come before addComponent(): in a loaded scene, a component added to an active object
  // awakes at once.
  o.setActive(false);
  auto& rec = o.addComponent<Recorder>(j, "r");
  rt.step(1 / 60.0f);
  EXPECT_TRUE(j.empty());
  EXPECT_FALSE(rec.hasAwoken());

  o.setActive(true);
  EXPECT_EQ(j, (Journal{"r.awake", "r.enable"}));
  rt.step(1 / 60.0f);
  EXPECT_EQ(j, (Journal{"r.awake", "r.enable", "r.start", "r.update"}));
}

TEST(Lifecycle, DisabledComponentKeepsAwakeButStartsOnlyWhenEnabled) {
  Journal j;  // outlives the runtime, whose teardown still records
  Runtime rt;
  Scene* scene = loadEmptyScene(rt);
  auto& o = scene->createObject("O");
  auto& rec = o.addComponent<Recorder>(j, "r");
  rec.setEnabled(false);
  // The object was active when the component was added, so awake and enable had already run by the
  // time it was disabled.
  EXPECT_EQ(j, (Journal{"r.awake", "r.enable", "r.disable"}));
  j.clear();
  rt.step(1 / 60.0f);
  EXPECT_TRUE(j.empty());
  rec.setEnabled(true);
  rt.step(1 / 60.0f);
  // The frame spent disabled did not use up the start, which runs in the first frame after
  // enabling.
  EXPECT_EQ(j, (Journal{"r.enable", "r.start", "r.update"}));
}

TEST(Lifecycle, DestroyEndsHandlesAtOnceAndDeletesAtEndOfFrame) {
  Journal j;  // outlives the runtime, whose teardown still records
  Runtime rt;
  Scene* scene = loadEmptyScene(rt);
  auto& o = scene->createObject("Doomed");
  auto& rec = o.addComponent<Recorder>(j, "r");
  o.createChild("Kid").addComponent<Recorder>(j, "kid");
  // Handles watch the object without owning it, and they test false once it is marked destroyed.
  Handle<SceneObject> ho(&o);
  Handle<Component> hc(&rec);
  rt.step(1 / 60.0f);
  j.clear();

  o.destroy();
  EXPECT_FALSE(ho);
  EXPECT_FALSE(hc);
  EXPECT_TRUE(j.empty()) << "teardown waits for the end of the frame";
  // The object is still in the scene's list until the frame ends, even though its handles are
  // already empty.
  EXPECT_EQ(scene->roots().size(), 1u);
  rt.step(1 / 60.0f);
  EXPECT_EQ(j, (Journal{"kid.disable", "kid.destroy", "r.disable", "r.destroy"}))
      << "no update after destroy(); children torn down first";
  EXPECT_TRUE(scene->roots().empty());
}

TEST(Lifecycle, ChildrenAddedOrDestroyedDuringUpdateAreSafe) {
  // Each spawned object carries a Spawner too, so the tree grows and shrinks while the update pass
  // is walking it.
  struct Spawner : Component {
    int frames = 0;
    void update() override {
      ++frames;
      auto& kid = sceneObject().createChild("Kid" + std::to_string(frames));
      kid.addComponent<Spawner>();
      // In its second update an object has two children, so the oldest goes. Each later update
      // adds one and marks one again.
      if (sceneObject().childCount() > 1) sceneObject().child(0).destroy();
    }
  };
  Runtime rt;
  Scene* scene = nullptr;
  rt.scenes().registerScene(0, "S", [&](Scene& s) {
    scene = &s;
    s.createObject("Root").addComponent<Spawner>();
  });
  rt.scenes().loadScene(0);
  // About six frames at 60 per second, enough for several generations.
  rt.advance(0.1);
  EXPECT_GT(scene->roots()[0]->childCount(), 0u);
}

TEST(Lifecycle, PrefabBuildsWholeTreeBeforeAwakeAndInactiveTemplateGivesUnawokenCopies) {
  Journal j;  // outlives the runtime, whose teardown still records
  Runtime rt;
  Scene* scene = loadEmptyScene(rt);
  auto& pool = scene->createObject("Pool");
  Prefab card("Card", [&](SceneObject& root) {
    // Added ahead of the Recorder it looks for, so found is true only if awake waited for the
    // whole builder to finish.
    root.addComponent<NeedsSibling>();
    root.addComponent<Recorder>(j, "card");
    root.createChild("Face");
  });
  SceneObject& live = card.instantiate(pool);
  EXPECT_TRUE(live.getComponent<NeedsSibling>()->found);
  EXPECT_NE(live.findChild("Face"), nullptr);
  EXPECT_EQ(live.name(), "Card");

  // Changes the template, not the copies already made; live stays as it is.
  card.setActive(false);
  j.clear();
  SceneObject& copy = card.instantiate(pool);
  EXPECT_FALSE(copy.activeSelf());
  EXPECT_TRUE(j.empty());
  // Being under an active parent is not enough: the copy's own flag is off, so awake waits for
  // setActive(true).
  EXPECT_FALSE(copy.getComponent<Recorder>()->hasAwoken());
  copy.setActive(true);
  EXPECT_EQ(j, (Journal{"card.awake", "card.enable"}));
}

TEST(Lifecycle, SingleInstanceSurvivesSceneLoadsAndDuplicateDestroysItselfInAwake) {
  // Clears whatever an earlier test may have left in the static pointer.
  Single::instance = nullptr;
  Journal j;  // outlives the runtime, whose teardown still records
  Runtime rt;
  // The builder runs at both loads, so the second one creates another "Services" object next to
  // the kept one.
  rt.scenes().registerScene(0, "Boot", [&](Scene& s) {
    auto& o = s.createObject("Services");
    o.addComponent<Single>();
    o.addComponent<Recorder>(j, "svc");
    s.createObject("Plain").addComponent<Recorder>(j, "plain");
  });
  rt.scenes().loadScene(0);
  Single* first = Single::instance;
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->sceneObject().keptAcrossScenes());
  rt.step(1 / 60.0f);
  j.clear();

  rt.scenes().loadScene(0);  // same scene again: a duplicate appears and removes itself
  EXPECT_EQ(Single::instance, first);
  // Already recorded before any step: loading a scene tears the old one down inside the call.
  EXPECT_NE(indexOf(j, "plain.destroy"), -1) << "unkept objects of the old scene are torn down";
  // Checked before the step because the duplicate's Recorder uses the tag "svc" too, and its
  // entries would look just like those of the kept object.
  EXPECT_EQ(indexOf(j, "svc.destroy"), -1);
  rt.step(1 / 60.0f);
  int services = 0;
  for (auto& r : rt.scenes().activeScene()->roots()) services += r->name() == "Services";
  EXPECT_EQ(services, 0) << "the duplicate is gone after the frame";
  EXPECT_EQ(rt.scenes().keptScene().roots().size(), 1u);
  // The journal was cleared before the reload and loading runs no updates, so these come from the
  // single step above.
  EXPECT_EQ(only(j, "update"), (Journal{"plain.update", "svc.update"}))
      << "kept object keeps running (after the active scene) and the duplicate never updates";
}

TEST(Lifecycle, AsyncSceneLoadCompletesOnALaterFrameAndRaisesCompletion) {
  Journal j;  // outlives the runtime, whose teardown still records
  Runtime rt;
  rt.scenes().registerScene(0, "Boot", [](Scene& s) { s.createObject("BootThing"); });
  rt.scenes().registerScene(1, "Game", [&](Scene& s) {
    s.createObject("Board").addComponent<Recorder>(j, "board");
  });
  rt.scenes().loadScene(0);
  auto op = rt.scenes().loadSceneAsync(1);
  ASSERT_TRUE(op);
  int completions = 0;
  // The Subscription has to be kept in a variable; as a discarded temporary it would disconnect
  // before the load completes.
  auto sub = op->completed.add([&] { ++completions; });
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(rt.scenes().activeScene()->name(), "Boot");
  rt.step(1 / 60.0f);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(rt.scenes().activeScene()->name(), "Game");
  EXPECT_EQ(rt.scenes().find("BootThing"), nullptr);
  // The frame that finishes the load gets as far as enable. Start and update follow in the next
  // one.
  EXPECT_EQ(j, (Journal{"board.awake", "board.enable"}));
  rt.step(1 / 60.0f);
  EXPECT_EQ(j, (Journal{"board.awake", "board.enable", "board.start", "board.update"}));

  // An unknown index gives a null operation here, while the direct call below returns a result
  // code.
  EXPECT_EQ(rt.scenes().loadSceneAsync(7), nullptr);
  EXPECT_EQ(rt.scenes().loadScene(7), SceneLoadResult::UnknownScene);
  EXPECT_EQ(rt.scenes().activeScene()->name(), "Game") << "unknown index changes nothing";
}

TEST(Lifecycle, AsyncLoadAskedDuringAFrameWaitsOneMoreFrame) {
  struct Loader : Component {
    std::shared_ptr<SceneLoadOperation> op;
    void update() override {
      // Asks once; op stays set afterwards, so later updates do not start another load.
      if (!op) op = runtime().scenes().loadSceneAsync(1);
    }
  };
  Runtime rt;
  Loader* loader = nullptr;
  rt.scenes().registerScene(0, "Boot", [&](Scene& s) {
    loader = &s.createObject("L").addComponent<Loader>();
    // Keeps the component alive through the scene change, as the test still reads loader->op after
    // "Boot" has been replaced.
    loader->sceneObject().keepAcrossScenes();
  });
  rt.scenes().registerScene(1, "Game", [](Scene&) {});
  rt.scenes().loadScene(0);
  rt.step(1 / 60.0f);  // asks for the load
  ASSERT_TRUE(loader->op);
  // The request came from inside this step, so the load is not carried out until the next one.
  EXPECT_FALSE(loader->op->isDone());
  rt.step(1 / 60.0f);
  EXPECT_TRUE(loader->op->isDone());
}

TEST(Lifecycle, PauseAndQuitReachActiveEnabledComponentsOnly) {
  Journal j;  // outlives the runtime, whose teardown still records
  Runtime rt;
  rt.scenes().registerScene(0, "S", [&](Scene& s) {
    s.createObject("On").addComponent<Recorder>(j, "on");
    auto& off = s.createObject("Off");
    off.addComponent<Recorder>(j, "off");
    // Switched off while the builder runs, before anything awakes, so "off" leaves no entries at
    // all.
    off.setActive(false);
  });
  rt.scenes().loadScene(0);
  j.clear();
  rt.pauseApp(true);
  rt.pauseApp(false);
  rt.quitApp();
  EXPECT_EQ(j, (Journal{"on.pause", "on.resume", "on.quit"}));
  EXPECT_TRUE(rt.quitRequested());
}

TEST(Lifecycle, FixedUpdateRunsEveryTwoHundredthsOfGameTime) {
  Journal j;  // outlives the runtime, whose teardown still records
  Runtime rt;
  Recorder* rec = nullptr;
  rt.scenes().registerScene(0, "S", [&](Scene& s) {
    rec = &s.createObject("O").addComponent<Recorder>(j, "r");
  });
  rt.scenes().loadScene(0);
  // A step of zero length runs start without adding game time, so the second measured below begins
  // at zero.
  rt.step(0.0f);  // starts it
  rt.advance(1.0);
  // 1.0 s divided by 0.02 s gives 50 fixed steps, independent of how many frames were drawn.
  EXPECT_EQ(rec->fixedSteps, 50);
}

TEST(Lifecycle, HierarchyQueriesAndReparenting) {
  Journal j;  // outlives the runtime, whose teardown still records
  Runtime rt;
  Scene* scene = loadEmptyScene(rt);
  auto& a = scene->createObject("A");
  auto& b = a.createChild("B");
  auto& c = b.createChild("C");
  auto& d = a.createChild("D");
  // findChild() looks at direct children only, and C is a grandchild; findDescendant() searches
  // the whole subtree.
  EXPECT_EQ(a.findChild("C"), nullptr);
  EXPECT_EQ(a.findDescendant("C"), &c);
  EXPECT_EQ(scene->find("D"), &d);
  EXPECT_EQ(d.siblingIndex(), 1);
  b.setAsLastSibling();
  // Before the move B had index 0 and D had 1. Moving B to the end shifts D down to 0.
  EXPECT_EQ(b.siblingIndex(), 1);
  EXPECT_EQ(d.siblingIndex(), 0);

  LogCapture log;
  // C lies below B, which lies below A, so this would put A inside its own subtree.
  a.setParent(&c);  // a cycle: refused, nothing changes
  EXPECT_EQ(a.parent(), nullptr);
  EXPECT_TRUE(log.contains("cannot move under"));

  c.addComponent<Recorder>(j, "c");
  d.setActive(false);
  c.setParent(&d, false);
  EXPECT_EQ(c.parent(), &d);
  EXPECT_EQ(j.back(), "c.disable") << "moving under an inactive parent disables";
  // A null parent makes C a root of the scene, placed last. With no inactive parent above it, it
  // is enabled again.
  c.setParent(nullptr, false);
  EXPECT_EQ(j.back(), "c.enable");
  EXPECT_EQ(scene->roots().back().get(), &c);

  // C is a root by now, so nothing below A has a Recorder.
  EXPECT_EQ(a.getComponentInChildren<Recorder>(), nullptr);
  c.setParent(&b, false);
  EXPECT_NE(a.getComponentInChildren<Recorder>(), nullptr);
  b.setActive(false);
  // Inactive objects are left out by default; passing true includes them.
  EXPECT_EQ(a.getComponentInChildren<Recorder>(), nullptr);
  EXPECT_NE(a.getComponentInChildren<Recorder>(true), nullptr);
}

TEST(Lifecycle, NowFollowsTheGameClockInHeadlessRuns) {
  // A fixed date, 50 times 365 days after the clock's epoch, so the result does not depend on when
  // the test runs.
  auto start = std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 365 * 50);
  RuntimeOptions opt;
  opt.startTime = start;
  Runtime rt(opt);
  rt.advance(2.0);
  auto elapsed = std::chrono::duration<double>(rt.clock().now() - start).count();
  // The small tolerance allows for rounding when many frame times are added up.
  EXPECT_NEAR(elapsed, 2.0, 1e-3);
  // 2 s at 60 frames per second.
  EXPECT_EQ(rt.clock().frameCount(), 120u);
}
