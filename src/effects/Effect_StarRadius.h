#pragma once

#include "display/Sprite.h"
#include "runtime/Params.h"
#include "runtime/Ref.h"

namespace glint {

class Star_Small;
struct Template;

// A ring of sixteen small stars that spirals into its centre while a centre star brightens; then the centre
// star fades and the ring goes with it.
class Effect_StarRadius : public Sprite {
public:
    static const MethodTable& methods();

    static constexpr int STARS = 16;

    void init();
    void UpdateEffectBegin();
    void UpdateEffectEnd();
    void Dispose();

    // Set on the template.
    const Template* StarObj = nullptr;
    // World units; radians.
    float radius = 1.8f;
    float angle = 0;
    float step = 0.03f;
    // The ring's stars by name, "obj_1" to "obj_16".
    ParamsPtr NameTable;
    Ref<Star_Small> center;

private:
    Star_Small* makeStar();
};

} // namespace glint
