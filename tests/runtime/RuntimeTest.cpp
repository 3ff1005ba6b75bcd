/*
 * Runs a Runtime by hand, one step at a time, and checks what objects, components, waits, handles
 * and named resources do from frame to frame. Components and wait callbacks append strings to a
 * journal that the test owns, so one comparison shows the order of calls and also that nothing
 * else ran. Destruction comes in two stages that many of these checks lean on: destroy() empties
 * the handles at once, and a later step calls onDestroy and takes the object out of the tree.
 * Random is checked at the end and needs no Runtime.
 */
#include "runtime/Runtime.h"

#include "support/Recorder.h"

#include <gtest/gtest.h>

using namespace glint;
using glint::test::Recorder;

namespace {

// Writes its phase into a shared journal, to see the frame loop's order.
class PhaseProbe : public Component {
public:
    // The tag goes before each phase name, so probes that share a journal can be told apart: "a."
    // writes "a.start". With no tag the entry is the bare phase name.
    explicit PhaseProbe(std::vector<std::string>& journal, std::string tag = "", int lateRank = 0)
        : journal_(journal), tag_(std::move(tag)), lateRank_(lateRank) {}
    void start() override { journal_.push_back(tag_ + "start"); }
    void update() override { journal_.push_back(tag_ + "update"); }
    void lateUpdate() override { journal_.push_back(tag_ + "late"); }
    // A lower rank has its late update earlier, whatever the order in which the components were
    // added.
    int lateOrder() const override { return lateRank_; }
    void onDestroy() override { journal_.push_back(tag_ + "destroy"); }

private:
    std::vector<std::string>& journal_;
    std::string tag_;
    int lateRank_;
};

// Answers two names with handlers of different shapes, one that takes no argument and one that
// takes a table, to show what call() hands to each.
class TwoHandlers : public Component {
public:
    // The table is built on the first call and then shared by all instances. The strings given to
    // bind are the names that SceneObject::call is asked for.
    static const MethodTable& methods() {
        static const MethodTable table(nullptr, {MethodTable::bind<&TwoHandlers::onTick>("onTick"),
                                                 MethodTable::bind<&TwoHandlers::onTable>("onTable")});
        return table;
    }
    // Takes no parameter, so a call that carries a value still lands here and the value is
    // dropped.
    void onTick() { ++plainCalls; }
    void onTable(const ParamsPtr& p) { lastTable = p; }
    int plainCalls = 0;
    ParamsPtr lastTable;
};

} // namespace

TEST(Runtime, FrameRunsStartUpdateLateInThatOrderAndLateByRank) {
    Runtime rt;
    std::vector<std::string> journal;
    SceneObject& o = rt.create("probe");
    o.add<PhaseProbe>(journal, "a.", 0);
    // Added second but ranked -1 against 0: it starts and updates after "a.", yet its late update
    // comes first.
    o.add<PhaseProbe>(journal, "t.", -1);
    rt.step();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"a.start", "t.start", "a.update", "t.update", "t.late", "a.late"}));
}

TEST(Runtime, ComponentsMadeDuringAFrameStartOnTheNextOne) {
    class Spawner : public Component {
    public:
        explicit Spawner(std::vector<std::string>& j) : journal(j) {}
        // Runs in the update phase, when this frame's starts are over, so the new probe has to
        // wait for the next step. The flag keeps it to one probe.
        void update() override {
            if (!spawned)
                runtime().create("spawned").add<PhaseProbe>(journal);
            spawned = true;
        }
        std::vector<std::string>& journal;
        bool spawned = false;
    };
    Runtime rt;
    std::vector<std::string> journal;
    rt.create("spawner").add<Spawner>(journal);
    rt.step();
    EXPECT_TRUE(journal.empty()); // not even its late update in the frame it was made
    rt.step();
    EXPECT_EQ(journal, (std::vector<std::string>{"start", "update", "late"}));
}

TEST(Runtime, InactiveObjectsAreNotUpdatedAndStartWhenActivated) {
    Runtime rt;
    std::vector<std::string> journal;
    SceneObject& parent = rt.create("parent");
    SceneObject& child = rt.create("child", &parent);
    child.add<PhaseProbe>(journal);
    // Switched off before the first step, so the child has not started yet. Its start is held
    // back, not lost, and comes in the first step after the parent is active again.
    parent.setActive(false);
    rt.step();
    rt.step();
    EXPECT_TRUE(journal.empty());
    // Only the parent was switched off; this answer takes the ancestors into account.
    EXPECT_FALSE(child.activeInHierarchy());
    parent.setActive(true);
    rt.step();
    EXPECT_EQ(journal, (std::vector<std::string>{"start", "update", "late"}));
}

TEST(Runtime, DestructionIsDeferredAndHandlesEmptyAtOnce) {
    Runtime rt;
    std::vector<std::string> journal;
    SceneObject& parent = rt.create("parent");
    SceneObject& child = rt.create("child", &parent);
    child.add<PhaseProbe>(journal);
    rt.step();
    // One handle to the destroyed object, one to its child and one to the child's component:
    // destroying the parent must empty all three.
    const ObjectRef parentRef(&parent);
    const ObjectRef childRef(&child);
    const Ref<PhaseProbe> probe(child.get<PhaseProbe>());
    parent.destroy();
    EXPECT_TRUE(parentRef.empty());
    EXPECT_TRUE(childRef.empty());
    EXPECT_TRUE(probe.empty());
    EXPECT_EQ(parent.name(), "parent"); // still there until the frame's flush
    // Drops the start, update and late entries of the first step. What is left afterwards shows
    // that a doomed component gets its onDestroy and no further update.
    journal.clear();
    rt.step();
    EXPECT_EQ(journal, (std::vector<std::string>{"destroy"}));
    EXPECT_EQ(rt.find("parent"), nullptr);
    EXPECT_EQ(rt.find("child"), nullptr);
}

TEST(Runtime, ASlotReusedByANewObjectDoesNotReviveOldHandles) {
    Runtime rt;
    SceneObject& a = rt.create("a");
    const ObjectRef old(&a);
    a.destroy();
    // The step carries out the destruction, so that the slot is free before b is made. The old
    // handle must stay empty even when b sits in the same slot.
    rt.step();
    SceneObject& b = rt.create("b");
    EXPECT_EQ(old.get(), nullptr);
    EXPECT_EQ(ObjectRef(&b).get(), &b);
}

TEST(Runtime, AComponentMayDestroyItselfAndOthersDuringUpdate) {
    class Destroyer : public Component {
    public:
        explicit Destroyer(ObjectRef other) : other_(other) {}
        void update() override {
            // The handle gives null once the other object is doomed, so it is asked each time
            // instead of keeping a pointer.
            if (SceneObject* o = other_.get())
                o->destroy();
            // Destroys the object whose update is running. This works because the object stays in
            // memory until the flush, after update has returned.
            object().destroy();
        }
        ObjectRef other_;
    };
    Runtime rt;
    std::vector<std::string> journal;
    SceneObject& victim = rt.create("victim");
    // Made before any component is added, but what counts is the order of the two adds below: the
    // killer's component comes first and so updates first.
    SceneObject& killer = rt.create("killer");
    killer.add<Destroyer>(ObjectRef(&victim));
    victim.add<PhaseProbe>(journal); // updates after the killer: must be skipped once doomed
    rt.step();
    rt.step();
    // The start is there because the start phase ran for both before the killer's update. No
    // "update" follows it, as the victim was doomed by the time its turn came.
    EXPECT_EQ(journal, (std::vector<std::string>{"start", "destroy"}));
    EXPECT_EQ(rt.root().children().size(), 0u);
}

TEST(Runtime, CallByNameReachesEveryAnsweringComponentInOrder) {
    Runtime rt;
    rt.log().startCapture();
    SceneObject& o = rt.create("target");
    auto& first = o.add<TwoHandlers>();
    auto& recorder = o.add<Recorder>();
    auto& second = o.add<TwoHandlers>();

    // True means that at least one component answered. The two handlers without a parameter are
    // called without the 5, and the recorder between them receives it.
    EXPECT_TRUE(o.call("onTick", 5));
    EXPECT_EQ(first.plainCalls, 1);
    EXPECT_EQ(second.plainCalls, 1);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].arg.asInt(), 5);

    auto table = Params::make({{"k", 1}});
    o.call("onTable", table);
    EXPECT_EQ(first.lastTable, table);
    o.call("onTable", 3); // not a table: the handler sees null
    EXPECT_EQ(first.lastTable, nullptr);

    // With nobody to answer, the call returns false and logs a line with the name in it.
    EXPECT_FALSE(o.call("noSuchMethod"));
    EXPECT_TRUE(rt.log().contains("noSuchMethod"));
}

TEST(Runtime, TemplatesBuildFreshTrees) {
    Runtime rt;
    // The function is run anew for each instantiate, on a root that already exists, and adds the
    // children itself through the root's runtime.
    const Template& tpl = rt.addTemplate({"Jewel", [](SceneObject& root) {
                                              root.setLocalScale({2, 2, 2});
                                              root.runtime().create("Picture", &root);
                                          }});
    SceneObject& a = rt.instantiate(tpl);
    // The second argument is the parent of the new tree. Looking the template up by name gives the
    // same one that addTemplate returned.
    SceneObject& b = rt.instantiate(*rt.templateNamed("Jewel"), &a);
    EXPECT_EQ(a.name(), "Jewel");
    EXPECT_NE(a.child("Picture"), nullptr);
    EXPECT_EQ(b.parent(), &a);
    // Local scale is untouched by the parent: it stays 2 although a is scaled by 2 as well.
    EXPECT_EQ(b.localScale(), (Vec3{2, 2, 2}));
    EXPECT_EQ(rt.templateNamed("missing"), nullptr);
}

TEST(Runtime, WorldTransformFollowsParents) {
    Runtime rt;
    SceneObject& parent = rt.create("parent");
    parent.setLocalPosition({1, 2, 0});
    parent.setLocalScale({2, 2, 1});
    SceneObject& child = rt.create("child", &parent);
    child.setLocalPosition({0.5f, 0, 0});
    // Parent position plus scaled local position: x = 1 + 2 * 0.5 = 2, y = 2 + 2 * 0 = 2.
    EXPECT_EQ(child.position(), (Vec3{2, 2, 0}));
    child.setPosition({0, 0, 0});
    // The same sum backwards: x = (0 - 1) / 2 = -0.5, y = (0 - 2) / 2 = -1.
    EXPECT_EQ(child.localPosition(), (Vec3{-0.5f, -1, 0}));
    parent.setLocalRotation({0, 0, 90});
    child.setLocalPosition({1, 0, 0});
    // Scale comes first, then rotation, then position: (1, 0) becomes (2, 0), a quarter turn makes
    // it (0, 2), and adding (1, 2) gives (1, 4). The turn brings rounding, hence the tolerance.
    EXPECT_NEAR(child.position().x, 1, 1e-5);
    EXPECT_NEAR(child.position().y, 4, 1e-5);

    SceneObject& other = rt.create("other");
    other.setLocalPosition({3, 3, 0});
    // With true the world position is kept and the local one is worked out again: under a parent
    // at (3, 3) with no scale or turn, (1, 4) is local (-2, 1).
    child.setParent(&other, true);
    EXPECT_NEAR(child.position().x, 1, 1e-5);
    EXPECT_NEAR(child.position().y, 4, 1e-5);
}

TEST(Runtime, FrameClockIsFixedWithinAFrame) {
    Runtime rt;
    rt.step(0.5f);
    rt.step(0.25f);
    EXPECT_FLOAT_EQ(rt.time(), 0.75f);
    // Time adds up over the steps, 0.5 + 0.25, while the delta is that of the last step alone.
    EXPECT_FLOAT_EQ(rt.deltaTime(), 0.25f);
    EXPECT_EQ(rt.frame(), 2u);
}

TEST(Runtime, WaitsFireOnceAndDieWithTheirObject) {
    Runtime rt;
    SceneObject& keeper = rt.create("keeper");
    SceneObject& goner = rt.create("goner");
    int kept = 0;
    int gone = 0;
    rt.wait(keeper, 0.5f, [&] { ++kept; });
    rt.wait(goner, 0.5f, [&] { ++gone; });
    const auto cancelled = rt.wait(keeper, 0.5f, [&] { ++kept; });
    rt.cancelWait(cancelled);
    goner.destroy();
    // Runs to twice the length of the waits, so a wait that repeated would have had time for a
    // second call.
    glint::test::runUntil(rt, 1.0f);
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(gone, 0);
    // The fired wait, the cancelled one and the one whose object was destroyed have all left the
    // list.
    EXPECT_EQ(rt.pendingWaits(), 0u);
}

TEST(Runtime, SetParentRefusesADescendantAndTheRootWithALogLine) {
    Runtime rt;
    rt.log().startCapture();
    // A null sink does not stop the capture, which the checks below read.
    rt.log().setSink(nullptr);
    SceneObject& a = rt.create("a");
    SceneObject& child = rt.create("child", &a);
    SceneObject& grandchild = rt.create("grandchild", &child);
    SceneObject& other = rt.create("other");
    struct Case {
        SceneObject* mover;
        SceneObject* parent;
    };
    // A direct child, a deeper descendant and the root. The first two would close a loop that cuts
    // the branch off from the root; the root has to stay on top.
    for (const Case c : {Case{&a, &child}, Case{&a, &grandchild}, Case{&rt.root(), &other}}) {
        // Capture starts again for each case, so that each refusal has to log a line of its own.
        rt.log().startCapture();
        c.mover->setParent(c.parent);
        EXPECT_TRUE(rt.log().contains("setParent")) << c.mover->name() << " under " << c.parent->name();
    }
    // The tree is as it was, and everything in it is still reached by the frame.
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(child.parent(), &a);
    EXPECT_EQ(rt.find("grandchild"), &grandchild);
    // The two are a and other: an object made without a parent is listed under the root, although
    // its parent() gives null.
    EXPECT_EQ(rt.root().children().size(), 2u);
    EXPECT_EQ(other.children().size(), 0u);
}

TEST(Runtime, AnObjectMovedUnderADoomedParentIsDestroyedWithIt) {
    Runtime rt;
    std::vector<std::string> journal;
    SceneObject& doomed = rt.create("doomed");
    SceneObject& mover = rt.create("mover");
    mover.add<PhaseProbe>(journal);
    // Lets the mover start and take its place in the frame before it is doomed.
    rt.step();
    const ObjectRef moverRef(&mover);
    doomed.destroy();
    // The parent is already marked, so the move itself dooms the mover and empties its handle,
    // with no step in between.
    mover.setParent(&doomed);
    EXPECT_TRUE(moverRef.empty());
    journal.clear();
    rt.step();
    rt.step(); // would update a freed component if the mover had stayed on the frame's lists
    EXPECT_EQ(journal, (std::vector<std::string>{"destroy"}));
    EXPECT_EQ(rt.root().children().size(), 0u);
}

TEST(Runtime, HandlesFromAnEarlierRunTimeFindNothingInTheNext) {
    ObjectRef stale;
    {
        Runtime first;
        // The handle outlives its Runtime. The next Runtime also makes its object first, which is
        // where a handle going by place alone would find the wrong object.
        stale = ObjectRef(&first.create("first"));
    }
    Runtime second;
    SceneObject& fresh = second.create("second");
    EXPECT_EQ(stale.get(), nullptr);
    EXPECT_EQ(ObjectRef(&fresh).get(), &fresh);
}

TEST(Runtime, WaitsPauseWhileTheirObjectIsInactive) {
    Runtime rt;
    SceneObject& parent = rt.create("parent");
    SceneObject& owner = rt.create("owner", &parent);
    std::vector<float> fired;
    rt.wait(owner, 1, [&] { fired.push_back(rt.time()); });
    rt.step(0.5f);
    parent.setActive(false);
    rt.step(1);
    rt.step(1);
    EXPECT_TRUE(fired.empty());
    parent.setActive(true);
    rt.step(0.25f);
    EXPECT_TRUE(fired.empty());
    rt.step(0.25f); // half a second before and half after the pause
    // Clock time goes on during the pause: 0.5 + 1 + 1 + 0.25 + 0.25 = 3, of which the wait
    // counted only 0.5 + 0.25 + 0.25 = 1. These steps are exact in binary, so the floats can be
    // compared directly.
    EXPECT_EQ(fired, (std::vector<float>{3.0f}));
}

TEST(Runtime, AWaitCancelledByAnotherWaitsCallbackInTheSameFrameDoesNotRun) {
    Runtime rt;
    SceneObject& owner = rt.create("owner");
    std::vector<std::string> journal;
    // The first callback captures this by reference, because the id is known only after that wait
    // has been made. It is set by the time the step runs the callback.
    Runtime::WaitId second = 0;
    rt.wait(owner, 0.5f, [&] {
        journal.push_back("first");
        rt.cancelWait(second);
    });
    second = rt.wait(owner, 0.5f, [&] { journal.push_back("second"); });
    rt.wait(owner, 0.5f, [&] { journal.push_back("third"); });
    // One step of 1 passes all three times of 0.5, so they fall due in the same frame and run in
    // the order they were made. The second step shows that the cancelled wait does not turn up
    // late.
    rt.step(1);
    rt.step(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(rt.pendingWaits(), 0u);
}

// The due waits of a frame are gathered before any runs, so each is looked at again before it runs.
TEST(Runtime, AWaitWhoseObjectAnEarlierWaitDestroyedOrDeactivatedDoesNotRun) {
    struct Case {
        const char* name;
        void (*act)(SceneObject& owner, SceneObject& parent);
        // Destruction ends a wait, while deactivation only holds it, even when it was already due.
        bool runsWhenActiveAgain;
    };
    const Case cases[] = {
        {"its object destroyed", [](SceneObject& owner, SceneObject&) { owner.destroy(); }, false},
        {"its parent destroyed", [](SceneObject&, SceneObject& parent) { parent.destroy(); }, false},
        {"its object deactivated", [](SceneObject& owner, SceneObject&) { owner.setActive(false); }, true},
        {"its parent deactivated", [](SceneObject&, SceneObject& parent) { parent.setActive(false); }, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Runtime rt;
        SceneObject& keeper = rt.create("keeper");
        SceneObject& parent = rt.create("parent");
        SceneObject& owner = rt.create("owner", &parent);
        std::vector<std::string> journal;
        rt.wait(keeper, 0.5f, [&] {
            journal.push_back("first");
            k.act(owner, parent);
        });
        rt.wait(owner, 0.5f, [&] { journal.push_back("second"); });
        rt.wait(keeper, 0.5f, [&] { journal.push_back("third"); });
        rt.step(1);
        EXPECT_EQ(journal, (std::vector<std::string>{"first", "third"}));
        if (!k.runsWhenActiveAgain) {
            EXPECT_EQ(rt.pendingWaits(), 0u);
            continue;
        }
        rt.step(1);
        EXPECT_EQ(journal.size(), 2u) << "paused with its object";
        // Both are switched on, so the same lines serve whichever of the two the case had switched
        // off.
        owner.setActive(true);
        parent.setActive(true);
        // Shorter than the wait's 0.5, so it can only run here if the time it had already counted
        // was kept.
        rt.step(0.25f);
        EXPECT_EQ(journal, (std::vector<std::string>{"first", "third", "second"})) << "and not lost";
    }
}

// A back end keeps what it made from a clip or picture by its address; the version tells it the samples or
// pixels under that name have changed.
TEST(Runtime, AddingANameAgainReplacesItInPlaceWithANewVersion) {
    Runtime rt;
    const AudioClip& silence = rt.addClip({"Tune", 1000, std::vector<std::int16_t>(10)});
    // Copied out, because silence and tune turn out to be one object: after the second addClip,
    // silence.version is the new number too.
    const std::uint64_t first = silence.version;
    const AudioClip& tune = rt.addClip({"Tune", 1000, std::vector<std::int16_t>(20, 7)});
    EXPECT_EQ(&tune, &silence);
    EXPECT_NE(tune.version, first);
    EXPECT_EQ(tune.samples.size(), 20u);

    const Texture& pending = rt.addTexture({"promo", 100, 100, "/data/cache/promo.png"});
    const std::uint64_t before = pending.version;
    // Two pixels of four bytes each, so 2 * 1 * 4 = 8 bytes, as valid() is expected to accept.
    auto pixels = std::make_shared<Bitmap>(Bitmap{2, 1, {255, 0, 0, 255, 0, 0, 255, 128}});
    const Texture& decoded = rt.addTexture({.name = "promo", .width = 100, .height = 100, .bitmap = pixels});
    EXPECT_EQ(&decoded, &pending);
    EXPECT_NE(decoded.version, before);
    ASSERT_TRUE(decoded.bitmap && decoded.bitmap->valid());
    // Both names were added twice, so separate counters for pictures and clips that started alike
    // would give equal numbers here.
    EXPECT_NE(rt.texture("promo")->version, rt.clip("Tune")->version);
}

TEST(Runtime, ADestroyedObjectHearsNoEnableWhenActivated) {
    class Enable : public Component {
    public:
        void onEnable() override { ++enabled; }
        int enabled = 0;
    };
    Runtime rt;
    SceneObject& o = rt.create("o");
    auto& probe = o.add<Enable>();
    // Switched off first, so that the later setActive(true) is a real change, one that a live
    // object would hear. No step runs, so the doomed component can still be looked at.
    o.setActive(false);
    o.destroy();
    o.setActive(true);
    EXPECT_EQ(probe.enabled, 0);
}

// Children hear the steps before their parent: the controller sends the best score that its page has just
// stored when it went to the background.
TEST(Runtime, PauseAndQuitStepsReachEveryComponentChildrenFirst) {
    class Lifecycle : public Component {
    public:
        explicit Lifecycle(std::string& heard) : heard_(heard) {}
        void onApplicationPause(bool p) override {
            pauses.push_back(p);
            heard_ += object().name();
        }
        void onApplicationQuit() override {
            ++quits;
            heard_ += object().name();
        }
        std::vector<bool> pauses;
        int quits = 0;

    private:
        std::string& heard_;
    };
    Runtime rt;
    std::string heard;
    auto& a = rt.create("a").add<Lifecycle>(heard);
    auto& b = rt.create("b", &a.object()).add<Lifecycle>(heard);
    rt.create("c", &a.object()).add<Lifecycle>(heard);
    rt.create("d").add<Lifecycle>(heard);
    // Pause and quit are delivered at once, without a step, and reach components that have not
    // started.
    rt.applicationPause(true);
    rt.applicationPause(false);
    rt.applicationQuit();
    EXPECT_EQ(a.pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(b.pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(a.quits + b.quits, 2);
    // One pass is b, c, their parent a, then d, which stands beside a. The three calls give three
    // such passes.
    EXPECT_EQ(heard, "bcadbcadbcad");
}

TEST(Runtime, KeysAreSeenDuringTheNextFrameOnly) {
    Runtime rt;
    rt.keyDown("escape");
    // The press is held for the next step. It is visible after that step and gone after the one
    // that follows.
    EXPECT_FALSE(rt.keyPressed("escape"));
    rt.step();
    EXPECT_TRUE(rt.keyPressed("escape"));
    rt.step();
    EXPECT_FALSE(rt.keyPressed("escape"));
}

TEST(Random, SameSeedSameSequenceAndBoundsHold) {
    Random a(42);
    Random b(42);
    bool sawMin = false;
    for (int i = 0; i < 2000; ++i) {
        // The upper bound is left out for whole numbers but allowed for floats below.
        const int v = a.range(-6, 6);
        EXPECT_EQ(v, b.range(-6, 6));
        EXPECT_GE(v, -6);
        EXPECT_LT(v, 6);
        sawMin |= v == -6;
        const float f = a.rangeFloat(0.5f, 1.5f);
        // The result is not needed; the draw keeps b level with a, or the next range() calls would
        // differ.
        b.rangeFloat(0.5f, 1.5f);
        EXPECT_GE(f, 0.5f);
        EXPECT_LE(f, 1.5f);
    }
    EXPECT_TRUE(sawMin);
    // An empty range gives its lower bound.
    EXPECT_EQ(a.range(3, 3), 3);
}
