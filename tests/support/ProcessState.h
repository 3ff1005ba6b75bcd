#pragma once

#include <gtest/gtest.h>

#include <cassert>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace glint::test {

// The game keeps its process-wide state in statics that the code reaches by name. ctest runs each test in a
// process of its own, but a test executable run by hand or shuffled runs them all in one, where a test that
// changes a static changes the next test's start. Each layer's tests list their layer's statics once
// (data/DataStatics.h, display/DisplayStatics.h, app/GameStatics.h); `reset()` puts every static listed in
// the executable back to the value it had when the test program began, then runs the steps listed for state
// that a copied value cannot restore (the preference store, the loader's folder, the server address).
//
// The values are taken in gtest's environment set-up, after every static initialiser has run and before
// the first test: a copy taken earlier could read a string not yet built, one taken later what a test left.
class ProcessState : public ::testing::Environment {
public:
    // Lists variables to put back; from an inline variable of a header, so that it runs at static
    // initialisation.
    template <class... T> static bool keep(T&... variables) {
        (registry().slots.push_back(std::make_unique<Slot<T>>(variables)), ...);
        return true;
    }
    // A step that runs after the values are back, in the order listed.
    static bool then(std::function<void()> step) {
        registry().steps.push_back(std::move(step));
        return true;
    }

    // For every fixture that touches process-wide state, and for a test without one, before it starts.
    static void reset() {
        Registry& r = registry();
        assert(r.taken && "ProcessState::reset before the tests began");
        for (const auto& slot : r.slots)
            slot->restore();
        for (const auto& step : r.steps)
            step();
    }

    // Runs at the start of every repetition of the tests; only the first one's values count.
    void SetUp() override {
        Registry& r = registry();
        if (r.taken)
            return;
        for (const auto& slot : r.slots)
            slot->take();
        r.taken = true;
    }

private:
    struct AnySlot {
        virtual ~AnySlot() = default;
        virtual void take() = 0;
        virtual void restore() = 0;
    };
    template <class T> struct Slot : AnySlot {
        explicit Slot(T& v) : variable(v) {}
        void take() override { start.emplace(variable); }
        void restore() override { variable = *start; }
        T& variable;
        std::optional<T> start;
    };
    struct Registry {
        std::vector<std::unique_ptr<AnySlot>> slots;
        std::vector<std::function<void()>> steps;
        bool taken = false;
    };

    static Registry& registry() {
        static Registry r;
        [[maybe_unused]] static const bool added =
            (::testing::AddGlobalTestEnvironment(new ProcessState), true); // gtest owns it
        return r;
    }
};

// The first base of a fixture whose members are made with the process-wide state already in use: it is
// reset before them.
struct FreshProcessState {
    FreshProcessState() { ProcessState::reset(); }
};

} // namespace glint::test
