/*
 * Lays out short texts with UFont and checks which glyph objects it creates, where they sit and
 * how wide the label is. The fixture gives each style its own templates and advances, then init
 * builds one child per drawable character and shifts the text object left by half its Width.
 * Fonts, Sizes and Scale have to be set before init, because it reads them while placing the
 * glyphs.
 */
#include "display/UFont.h"
#include "display/DisplayStatics.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace glint;

namespace {

struct FontFixture : test::FreshProcessState, ::testing::Test {
    Runtime rt;
    SceneObject& anchor = rt.create("anchor");
    SceneObject& text = rt.create("UFont_link", &anchor);
    UFont& font = text.add<UFont>();

    void SetUp() override {
        anchor.setPosition({1, 2, 0.5f});
        // The last character of Font_String is left without a template or an advance in either
        // style.
        for (std::size_t code = 0; code < UFont::Font_String.size() - 1; ++code) {
            const std::string c(1, UFont::Font_String[code]);
            // The font keeps only the address, so rt has to own the template. The name carries the
            // style and the character, which lets glyphs() show both.
            font.Fonts[code] = &glyph("0:" + c);
            font.Fonts1[code] = &glyph("1:" + c);
            font.Sizes[code] = 0.2f;
            font.Sizes1[code] = 0.3f;
        }
    }
    const Template& glyph(const std::string& name) {
        return rt.addTemplate({name, [](SceneObject& root) {
                                   auto& r = root.add<PictureRenderer>(nullptr, 0.2f, 0.3f);
                                   // This layer and order mark the template's own values, so a
                                   // test can tell whether init replaced them.
                                   r.sortingLayer = "UI";
                                   r.order = 7;
                                   root.setLocalPosition({0, 0, -0.25f});
                               }});
    }
    std::string glyphs() const {
        std::string out;
        for (const auto& c : text.children())
            out += c->name() + " ";
        return out;
    }
    // Glyph centres relative to the text object.
    std::vector<float> centres() const {
        std::vector<float> out;
        for (const auto& c : text.children())
            out.push_back(c->position().x - text.position().x);
        return out;
    }
};

void expectNear(const std::vector<float>& actual, const std::vector<float>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5) << "glyph " << i;
}

} // namespace

TEST_F(FontFixture, EachGlyphCentreIsOneAdvanceAfterThePreviousAndTheLabelSitsLeftOfCentre) {
    // The pen starts at half an advance, 0.1, and moves 0.2 after each glyph, so Width ends at 0.1
    // + 3 x 0.2 = 0.7. The drawn glyphs span only 0 to 0.6, which is why half of Width puts them
    // 0.05 left of centre.
    font.init(0, "ABC", "", 0);
    EXPECT_EQ(glyphs(), "0:A 0:B 0:C ");
    expectNear(centres(), {0.1f, 0.3f, 0.5f});
    EXPECT_NEAR(font.Width, 0.7f, 1e-6);
    EXPECT_NEAR(text.position().x, 1 - 0.35f, 1e-6);
    EXPECT_EQ(text.position().y, 2);
    EXPECT_EQ(text.position().z, 0.5f);
    for (const auto& c : text.children()) {
        EXPECT_EQ(c->position().y, 2);
        EXPECT_NEAR(c->position().z, 0.25f, 1e-6); // the template's own depth under the text object
        EXPECT_EQ(c->get<PictureRenderer>()->sortingLayer, "UI"); // no layer given: the template's
        EXPECT_EQ(c->get<PictureRenderer>()->order, 7);
    }
}

TEST_F(FontFixture, LettersAreTakenInUpperCaseAndBlanksOnlyAddTheirWidth) {
    struct Case {
        const char* text;
        const char* glyphs;
        std::vector<float> centres;
        float width;
    };
    // A blank moves the pen by 0.12 and makes no object: in "LV 10" it stands at 0.5 after the V,
    // so the 1 lands at 0.62. Blanks alone get no leading half advance, hence 3 x 0.12 = 0.36.
    const Case cases[] = {
        {"Score", "0:S 0:C 0:O 0:R 0:E ", {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}, 1.1f},
        {"New Record",
         "0:N 0:E 0:W 0:R 0:E 0:C 0:O 0:R 0:D ",
         {0.1f, 0.3f, 0.5f, 0.82f, 1.02f, 1.22f, 1.42f, 1.62f, 1.82f},
         2.02f},
        {"LV 10", "0:L 0:V 0:1 0:0 ", {0.1f, 0.3f, 0.62f, 0.82f}, 1.02f},
        {"   ", "", {}, 0.36f},
        {"", "", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case needs its own label, because glyphs from an earlier init would be counted
        // among the children.
        SceneObject& o = rt.create("UFont_link", &anchor);
        auto& label = o.add<UFont>();
        label.Fonts = font.Fonts;
        label.Sizes = font.Sizes;
        label.init(0, c.text, "", 0);
        std::string names;
        std::vector<float> at;
        for (const auto& g : o.children()) {
            names += g->name() + " ";
            at.push_back(g->position().x - o.position().x);
        }
        EXPECT_EQ(names, c.glyphs);
        expectNear(at, c.centres);
        EXPECT_NEAR(label.Width, c.width, 1e-5);
        EXPECT_NEAR(o.position().x, 1 - c.width / 2, 1e-5);
    }
}

TEST_F(FontFixture, CharactersOutsideTheSetAreLoggedOnceEachAndLeaveNoGap) {
    rt.log().startCapture();
    // The "!" after the accented letter also ends the hex escape; a c placed there would be read
    // as one more hex digit. The four unknown characters are the dash, both exclamation marks and
    // the accented letter, while the blank still adds 0.12.
    font.init(0, "a-b! \xC3\xA9!c", "", 0); // an accented letter is one character, two bytes
    int logged = 0;
    for (const auto& line : rt.log().captured())
        logged += line.text == "ERROR========== CHAR NO FIND!!!";
    EXPECT_EQ(logged, 4);
    EXPECT_EQ(glyphs(), "0:A 0:B 0:C ");
    expectNear(centres(), {0.1f, 0.3f, 0.62f});
}

TEST_F(FontFixture, StyleScaleAndLayerApplyToEveryGlyph) {
    font.Scale = 0.9f;
    // Scale multiplies the advance: 0.3 x 0.9 = 0.27, so the centres are 0.135 and 0.405 and Width
    // is 2.5 x 0.27 = 0.675. A layer name that is not empty makes init apply both the layer and
    // the order.
    font.init(1, "HI", "GroundLayer", 1);
    EXPECT_EQ(glyphs(), "1:H 1:I ");
    expectNear(centres(), {0.135f, 0.405f}); // style 1's advance 0.3, scaled
    EXPECT_NEAR(font.Width, 0.675f, 1e-6);
    for (const auto& c : text.children()) {
        EXPECT_EQ(c->localScale(), (Vec3{0.9f, 0.9f, 0.9f}));
        EXPECT_EQ(c->get<PictureRenderer>()->sortingLayer, "GroundLayer");
        EXPECT_EQ(c->get<PictureRenderer>()->order, 1);
    }
}
