#pragma once

#include "runtime/Component.h"
#include "runtime/Runtime.h"

#include <functional>
#include <string>
#include <vector>

namespace glint::test {

// Answers a few method names by recording each call (with the frame clock and the argument), and can run
// a hook inside the call to act on the caller.
class Recorder : public Component {
public:
    struct Call {
        std::string method;
        Value arg;
        float time;
    };

    static const MethodTable& methods() {
        static const MethodTable table(nullptr, {
                                                    MethodTable::bind<&Recorder::onTick>("onTick"),
                                                    MethodTable::bind<&Recorder::onDone>("onDone"),
                                                    MethodTable::bind<&Recorder::onPlain>("onPlain"),
                                                });
        return table;
    }

    void onTick(const Value& arg) { record("onTick", arg); }
    void onDone(const Value& arg) { record("onDone", arg); }
    void onPlain() { record("onPlain", {}); }

    int count(const std::string& method) const {
        int n = 0;
        for (const Call& c : calls)
            n += c.method == method;
        return n;
    }

    std::vector<Call> calls;
    std::function<void(const std::string&)> hook;

private:
    void record(const std::string& method, const Value& arg) {
        calls.push_back({method, arg, static_cast<float>(runtime().time())});
        if (hook)
            hook(method);
    }
};

// Steps the run time until its clock reads at least `t` (frames of `dt`).
inline void runUntil(Runtime& rt, float t, float dt = 1.0f / 60.0f) {
    while (rt.time() < t)
        rt.step(dt);
}

} // namespace glint::test
