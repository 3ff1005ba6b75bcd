#pragma once

#include "platform/HttpClient.h"
#include "runtime/Runtime.h"

namespace glint::test {

// Steps frames until `done` holds, waiting on the network between frames (the wait ends as soon as a
// transfer has news, so nothing sleeps); false when it does not hold after 400 frames, 20 s of waiting at
// the most, so a lost completion fails a test instead of hanging it.
template <class Pred> bool stepUntil(Runtime& runtime, Pred done) {
    HttpClient& client = HttpClient::of(runtime);
    for (int i = 0; i < 400 && !done(); ++i) {
        client.wait(0.05);
        runtime.step();
    }
    return done();
}

} // namespace glint::test
