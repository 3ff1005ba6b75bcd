// The start phase: components that start hooks make start in the same phase, so that the first frame
// drawn is the scene as its start hooks leave it.
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace glint;

namespace {

// A menu as the game builds one: the controller's start makes the page with its parts (the sound
// button's "SoundX" cross among them); the page's start hides the cross, as it does while sound is on, and
// makes a part of its own, which has a start of its own.
class Icon : public Component {
public:
    explicit Icon(std::vector<std::string>& journal) : journal_(journal) {}
    void start() override { journal_.push_back("icon.start"); }

private:
    std::vector<std::string>& journal_;
};

class Page : public Component {
public:
    explicit Page(std::vector<std::string>& journal) : journal_(journal) {}
    void start() override {
        journal_.push_back("page.start");
        object().children().front()->setActive(false);
        runtime().create("Icon", &object()).add<Icon>(journal_);
    }
    void update() override { journal_.push_back("page.update"); }

private:
    std::vector<std::string>& journal_;
};

class Controller : public Component {
public:
    Controller(std::vector<std::string>& journal, const Texture& picture)
        : journal_(journal), picture_(picture) {}
    void start() override {
        journal_.push_back("controller.start");
        SceneObject& page = runtime().create("MenuPage", &object());
        page.add<PictureRenderer>(&picture_, 4.8f, 8.0f);
        runtime().create("SoundX", &page).add<PictureRenderer>(&picture_, 1.0f, 1.0f);
        page.add<Page>(journal_);
    }

private:
    std::vector<std::string>& journal_;
    const Texture& picture_;
};

// Makes another of itself when it starts, for ever.
class Chain : public Component {
public:
    explicit Chain(int& started) : started_(started) {}
    void start() override {
        ++started_;
        runtime().create("link").add<Chain>(started_);
    }

private:
    int& started_;
};

std::vector<std::string> drawn(Runtime& rt) {
    std::vector<std::string> names;
    for (const PictureRenderer* r : rt.drawList())
        names.push_back(r->object().name());
    return names;
}

} // namespace

TEST(RuntimeStart, TheFirstFrameDrawnIsThePageAsItsStartLeavesIt) {
    Runtime rt;
    const Texture& picture = rt.addTexture({"white.svg", 100, 100, "white.svg"});
    std::vector<std::string> journal;
    rt.create("GameControl").add<Controller>(journal, picture);
    rt.step();

    EXPECT_EQ(drawn(rt), std::vector<std::string>{"MenuPage"}) << "no cross on the first frame";
    EXPECT_EQ(journal,
              (std::vector<std::string>{"controller.start", "page.start", "icon.start", "page.update"}))
        << "each starts before the frame goes on, and what started takes part in the rest of it";
}

TEST(RuntimeStart, AStartHookThatMakesComponentsForEverEndsItsFrameWithOneLine) {
    Runtime rt;
    rt.log().setSink(nullptr);
    rt.log().startCapture();
    int started = 0;
    rt.create("link").add<Chain>(started);
    rt.step();
    const int firstFrame = started;
    EXPECT_GT(firstFrame, 1) << "the chain went on within the frame";
    ASSERT_EQ(rt.log().captured().size(), 1u);
    EXPECT_EQ(rt.log().captured()[0].level, Log::Level::Warning);
    EXPECT_NE(rt.log().captured()[0].text.find("start"), std::string::npos) << rt.log().captured()[0].text;
    rt.step();
    EXPECT_GT(started, firstFrame) << "and goes on in the next frame";
}
