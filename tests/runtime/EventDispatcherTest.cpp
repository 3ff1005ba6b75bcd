#include "runtime/EventDispatcher.h"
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
    EventDispatcher* source = nullptr;
    Listener self() { return Listener::of(this, &Ear::plain); }

    void plain() { journal->push_back(tag); }
    void withData(const EventObject& e) {
        const int* n = e.dataAs<int>();
        journal->push_back(tag + ":" + (n ? std::to_string(*n) : "none"));
    }
    void removeSelf() {
        journal->push_back(tag);
        source->removeEventListener("ping", Listener::of(this, &Ear::removeSelf));
    }
};

class Listening : public Component {
public:
    void heard() { ++count; }
    int count = 0;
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
    EXPECT_EQ(journal, (std::vector<std::string>{"quitter", "stayer"}));
    journal.clear();
    d.dispatchEvent("ping");
    EXPECT_EQ(journal, (std::vector<std::string>{"stayer"}));
    (void)latecomer;
}

TEST(EventDispatcher, ListenersOnADestroyedComponentGoQuiet) {
    Runtime rt;
    auto& listener = rt.create("listener").add<Listening>();
    EventDispatcher d;
    d.addEventListener("ping", Listener::of(&listener, &Listening::heard));
    d.dispatchEvent("ping");
    listener.object().destroy();
    d.dispatchEvent("ping");
    EXPECT_EQ(listener.count, 1);
    rt.step();
    d.dispatchEvent("ping"); // the component is freed now: must not be reached
}

TEST(EventDispatcher, ClearRemovesEverything) {
    std::vector<std::string> journal;
    Ear a{&journal, "a"};
    EventDispatcher d;
    d.addEventListener("ping", a.self());
    d.addEventListener("ping", Listener::of(&a, &Ear::withData));
    EXPECT_TRUE(d.hasEventListener("ping"));
    d.clearEventListeners();
    d.dispatchEvent("ping");
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(d.hasEventListener("ping"));
}
