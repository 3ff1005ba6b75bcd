/*
 * Shows one jewel or bomb and runs its fall off the screen. init places it and picks its picture,
 * setBomb turns it into a bomb where it stands, and a press goes on to the page through Game. Drop
 * gives it a random push, and from then on enterFrame moves it frame by frame until it leaves the
 * screen, reports to the page and disposes of itself.
 */
#include "board/Block.h"

#include "board/MainPage.h"
#include "board/publicMethods.h"
#include "data/GameConfig.h"
#include "runtime/Runtime.h"

namespace glint {

namespace {
// Design y past which a jewel dropping at game over has left the screen.
constexpr float DROP_OUT_Y = 850;
// Distance of a bomb's direction markers from its centre, world units.
constexpr float MARKER_OFFSET = 0.2f;
} // namespace

const MethodTable& Block::methods() {
    // falls starts the motion by this name, so the two strings must stay the same.
    static const MethodTable table(nullptr, {MethodTable::bind<&Block::enterFrame>("enterFrame")});
    return table;
}

Block::Block() : state(GameConfig::N), CanPress(true), G(1.5f) {}

SceneObject& Block::addPicture(const Template& picture, Vec3 at, float rotationZ) {
    SceneObject& o = runtime().instantiate(picture, &object());
    o.setPosition(at);
    o.setRotation({0, 0, rotationZ});
    return o;
}

void Block::colour(int value) {
    _colour = value;
    if (SceneObject* old = block_img.get())
        old->destroy();
    block_img.reset();
    const Vec3 at = object().position();
    // The picture's depth is the jewel's height, so lower jewels draw in front of higher ones.
    const Vec3 picturePlace{at.x, at.y, at.y};
    if (state == GameConfig::N) {
        if (value < 0 || value >= static_cast<int>(blocks.size()) || !blocks[static_cast<std::size_t>(value)])
            return;
        block_img = &addPicture(*blocks[static_cast<std::size_t>(value)], picturePlace, 0);
        return;
    }
    // Bomb codes are counted on from the jewel colours: code Block_num takes picture 0, Block_num
    // + 1 picture 1.
    const int kind = value - GameConfig::Block_num;
    if (kind < 0 || kind >= static_cast<int>(BounsImgs.size()))
        return;
    if (const Template* picture = BounsImgs[static_cast<std::size_t>(kind)])
        block_img = &addPicture(*picture, picturePlace, 0);
    if (!Direct_link)
        return;
    if (value == GameConfig::ColBomb_Color) {
        addPicture(*Direct_link, {at.x, at.y - MARKER_OFFSET, 0}, 0);
        addPicture(*Direct_link, {at.x, at.y + MARKER_OFFSET, 0}, 180);
    } else if (value == GameConfig::RowBomb_Color) {
        addPicture(*Direct_link, {at.x + MARKER_OFFSET, at.y, 0}, 90);
        addPicture(*Direct_link, {at.x - MARKER_OFFSET, at.y, 0}, -90);
    }
}

void Block::init(int i_x, int i_y, int i_colour, bool _IsNext) {
    isBouns = false;
    indexX = i_x;
    indexY = i_y;
    colour(i_colour);
    IsNext = _IsNext;
    const float px = static_cast<float>(GameConfig::BHOLD_OFF_X + GameConfig::BLOCK_SIZE * indexX);
    const float py = IsNext ? static_cast<float>(GameConfig::NBHOLD_OFF_Y)
                            : static_cast<float>(GameConfig::BHOLD_OFF_Y + GameConfig::BLOCK_SIZE * indexY);
    SetFlashPostion(px, py);
}

void Block::setBomb(int cloors) {
    isBouns = true;
    // The state has to change before the colour, since colour() chooses between the jewel and the
    // bomb pictures by it.
    state = GameConfig::B;
    colour(cloors);
}

void Block::onTouchBegan() {
    if (IsNext || !CanPress)
        return;
    if (MainPage* page = Game.get())
        page->blockClicked(*this);
}

void Block::Drop() {
    over = true;
    const int vx = publicMethods::getRandom(-6, 6);
    const int vy = publicMethods::getRandom(-20, 0);
    falls(vx, vy);
}

void Block::falls(int vx, int vy) {
    _vx = static_cast<float>(vx);
    _vy = static_cast<float>(vy);
    onEnterFrame("enterFrame");
}

void Block::enterFrame() {
    // Design y grows downwards, so a jewel thrown at -15 slows by 1.5 a frame, hangs after ten
    // frames and then falls ever faster.
    _vy += G;
    SetFlashPostion(_x + _vx, _y + _vy);
    if (_y > DROP_OUT_Y) {
        RemoveEnterFrame();
        // Only a drop at game over is reported, and before Dispose, which lets go of the page.
        if (MainPage* page = Game.get(); page && over)
            page->droppedOut(*this);
        Dispose();
    }
}

void Block::Dispose() {
    Game.reset();
    Sprite::Dispose();
}

} // namespace glint
