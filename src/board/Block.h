#pragma once

#include "display/Sprite.h"
#include "runtime/ObjectRef.h"
#include "runtime/Ref.h"

#include <array>

namespace glint {

class MainPage;
struct Template;

// One jewel or bomb of the board, or one jewel of the preview strip. It shows one picture object (a child)
// for its colour code and, on a row or column bomb, two direction markers. A press reaches the page only
// for a field jewel that is open to the player.
class Block : public Sprite {
public:
    static const MethodTable& methods();

    Block();

    int colour() const { return _colour; }
    void colour(int value);
    void init(int i_x, int i_y, int i_colour, bool _IsNext);
    void setColour(int i_colour) { colour(i_colour); }
    void setUnclickable() { CanPress = false; }
    void setClickable() { CanPress = true; }
    void setBomb(int cloors);
    void Drop();
    void falls(int vx, int vy);
    void enterFrame();
    void Dispose();

    void onTouchBegan() override;

    // Set on the jewel template: one picture per jewel colour code, one per bomb kind (plain, row,
    // column), and the marker.
    std::array<const Template*, 5> blocks{};
    std::array<const Template*, 3> BounsImgs{};
    const Template* Direct_link = nullptr;

    int state;
    int _colour = 0;
    Ref<MainPage> Game;
    bool IsNext = false;
    int indexX = 0;
    int indexY = 0;
    int targetY = 0;
    int targetX = 0;
    ObjectRef block_img;
    bool isBouns = false;
    bool CanPress;
    bool over = false;
    float _vx = 0;
    float _vy = 0;
    float G;

private:
    SceneObject& addPicture(const Template& picture, Vec3 at, float rotationZ);
};

} // namespace glint
