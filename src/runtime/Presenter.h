#pragma once

namespace glint {

class Runtime;

// The drawing back end: shows the scene at the end of every frame. Headless runs have none.
class Presenter {
public:
    virtual ~Presenter() = default;
    virtual void present(Runtime& runtime) = 0;
};

} // namespace glint
