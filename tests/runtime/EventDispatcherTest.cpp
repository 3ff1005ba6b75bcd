/*
 * Pins down the order, removal and lifetime rules of EventDispatcher. The tests register member
 * functions through Listener::of, dispatch "ping" and compare what was written to a journal or
 * counter kept outside the listeners. The member function's parameters pick its group: those
 * taking an EventObject run before those taking nothing, and each group keeps the order of adding.
 * Removal matches object and method together and takes effect even within a running dispatch. A
 * destroyed component is no longer called, even once its memory holds another one.
 */
#include "runtime/EventDispatcher.h"
#include "runtime/FreeList.h"
#include "runtime/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace glint;

namespace {

// A listener object that writes what it heard into a shared journal.
struct Ear {
    std::vector<std::string>* journal;
    std::string tag;
    // Only removeSelf dereferences this, so an Ear registered with its other methods can leave it
    // null.
    EventDispatcher* source = nullptr;
    Listener self() { return Listener::of(this, &Ear::plain); }

    void plain() { journal->push_back(tag); }
    void withData(const EventObject& e) {
        // Null when the event carries no data: tag "b" writes "b:5" for a dispatch with 5 and
        // "b:none" for one without.
        const int* n = e.dataAs<int>();
        journal->push_back(tag + ":" + (n ? std::to_string(*n) : "none"));
    }
    // Names its own entry by building an equal Listener again, while the dispatch that called it
    // is still running.
    void removeSelf() {
        journal->push_back(tag);
        source->removeEventListener("ping", Listener::of(this, &Ear::removeSelf));
    }
};

// Counts into a number kept outside, which is still there to read after the component is freed.
class Listening : public Component {
public:
    explicit Listening(int& count) : count_(count) {}
    void heard() { ++count_; }

private:
    // Bound to the test's own int, which must stay alive for as long as heard can be called.
    int& count_;
};

} // namespace

TEST(EventDispatcher, DataListenersRunBeforePlainOnesInTheOrderAdded) {
    std::vector<std::string> journal;
    Ear a{&journal, "a"};
    Ear b{&journal, "b"};
    EventDispatcher d;
    d.addEventListener("ping", a.self());
    d.addEventListener("ping", Listener::of(&b, &Ear::withData));
    d.addEventListener("ping", Listener::of(&a, &Ear::withData));
    d.dispatchEvent("ping", 5);
    // The plain listener of a was added first yet comes last; b precedes a because it was added
    // first among the data listeners.
    EXPECT_EQ(journal, (std::vector<std::string>{"b:5", "a:5", "a"}));
    journal.clear();
    d.dispatchEvent("ping");
    EXPECT_EQ(journal, (std::vector<std::string>{"b:none", "a:none", "a"}));
}

TEST(EventDispatcher, AddedTwiceRunsTwiceRemovedOnceLeavesOne) {
    std::vector<std::string> journal;
    Ear a{&journal, "a"};
    EventDispatcher d;
    d.addEventListener("ping", a.self());
    // Equal listeners are not merged: this makes a second entry, and one removal takes out just
    // one of the two.
    d.addEventListener("ping", a.self());
    d.dispatchEvent("ping");
    EXPECT_EQ(journal.size(), 2u);
    d.removeEventListener("ping", Listener::of(&a, &Ear::plain)); // rebuilt, still equal
    journal.clear();
    d.dispatchEvent("ping");
    EXPECT_EQ(journal.size(), 1u);
    d.removeEventListener("ping", Listener::of(&a, &Ear::withData)); // not there: nothing happens
    d.removeEventListener("nobody", a.self());
    journal.clear();
    d.dispatchEvent("ping");
    EXPECT_EQ(journal.size(), 1u);
}

TEST(EventDispatcher, AListenerRemovingItselfLetsTheRestRunAndIsGoneNextTime) {
    std::vector<std::string> journal;
    EventDispatcher d;
    Ear quitter{&journal, "quitter", &d};
    Ear stayer{&journal, "stayer"};
    Ear latecomer{&journal, "latecomer"};
    d.addEventListener("ping", Listener::of(&quitter, &Ear::removeSelf));
    d.addEventListener("ping", stayer.self());
    d.dispatchEvent("ping");
    // Removing the entry that is running must not make the dispatch skip the next one, so stayer
    // is heard in this same round.
    EXPECT_EQ(journal, (std::vector<std::string>{"quitter", "stayer"}));
    journal.clear();
    d.dispatchEvent("ping");
    EXPECT_EQ(journal, (std::vector<std::string>{"stayer"}));
    (void)latecomer;
}

TEST(EventDispatcher, ListenersOnADestroyedComponentGoQuiet) {
    Runtime rt;
    int heard = 0;
    auto& listener = rt.create("listener").add<Listening>(heard);
    EventDispatcher d;
    d.addEventListener("ping", Listener::of(&listener, &Listening::heard));
    d.dispatchEvent("ping");
    // The listener falls silent from this call on, although the component is freed only by the
    // step further down.
    listener.object().destroy();
    d.dispatchEvent("ping");
    EXPECT_EQ(heard, 1);
    rt.step();
    d.dispatchEvent("ping"); // the component is freed now: must not be reached
    EXPECT_EQ(heard, 1);
}

// Component memory is recycled: a new component may sit where a destroyed one was, and the dead one's
// listener must not be taken for its own.
TEST(EventDispatcher, ANewComponentInADeadOnesMemoryRemovesOnlyItsOwnListener) {
    if (!FreeList::RECYCLES)
        GTEST_SKIP() << "the allocator does not hand a freed block back under a sanitizer";
    Runtime rt;
    int deadHeard = 0;
    int newHeard = 0;
    EventDispatcher d;
    auto& dead = rt.create("dead").add<Listening>(deadHeard);
    d.addEventListener("ping", Listener::of(&dead, &Listening::heard));
    const void* slot = &dead;
    dead.object().destroy();
    rt.step();
    auto& fresh = rt.create("fresh").add<Listening>(newHeard);
    ASSERT_EQ(static_cast<const void*>(&fresh), slot) << "the same memory, or this test shows nothing";
    d.addEventListener("ping", Listener::of(&fresh, &Listening::heard));
    // The dead component was registered with this same address and method, so matching on those
    // two alone would call heard twice and bring newHeard to 2.
    d.dispatchEvent("ping");
    EXPECT_EQ(newHeard, 1);
    d.removeEventListener("ping", Listener::of(&fresh, &Listening::heard));
    d.dispatchEvent("ping");
    EXPECT_EQ(newHeard, 1) << "removed";
    EXPECT_EQ(deadHeard, 0);
    EXPECT_FALSE(d.hasEventListener("ping")) << "nor is the dead one's entry kept";

    // A Dispose may destroy its object first and take its listeners off after.
    d.addEventListener("ping", Listener::of(&fresh, &Listening::heard));
    fresh.object().destroy();
    d.removeEventListener("ping", Listener::of(&fresh, &Listening::heard));
    EXPECT_FALSE(d.hasEventListener("ping"));
}

TEST(EventDispatcher, AListenerRemovedEarlierInTheSameDispatchDoesNotRun) {
    std::vector<std::string> journal;
    EventDispatcher d;
    Ear late{&journal, "late"};
    struct Remover {
        EventDispatcher* d;
        Ear* victim;
        std::vector<std::string>* journal;
        void run() {
            journal->push_back("remover");
            d->removeEventListener("ping", victim->self());
        }
        void withData(const EventObject&) { run(); }
    } remover{&d, &late, &journal};
    // Once from a data listener (which runs before every plain one), once from a plain one before it.
    for (bool fromData : {true, false}) {
        // Each pass starts with an empty journal and, through the clear at its end, no listeners;
        // otherwise the data remover of the first pass would run in the second as well.
        journal.clear();
        if (fromData)
            d.addEventListener("ping", Listener::of(&remover, &Remover::withData));
        else
            d.addEventListener("ping", Listener::of(&remover, &Remover::run));
        d.addEventListener("ping", late.self());
        d.dispatchEvent("ping");
        EXPECT_EQ(journal, (std::vector<std::string>{"remover"})) << (fromData ? "data" : "plain");
        d.clearEventListeners();
    }
}

TEST(EventDispatcher, ClearRemovesEverything) {
    std::vector<std::string> journal;
    Ear a{&journal, "a"};
    EventDispatcher d;
    d.addEventListener("ping", a.self());
    // One listener of each kind, so that clearing has to reach both groups.
    d.addEventListener("ping", Listener::of(&a, &Ear::withData));
    EXPECT_TRUE(d.hasEventListener("ping"));
    d.clearEventListeners();
    d.dispatchEvent("ping");
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(d.hasEventListener("ping"));
}
