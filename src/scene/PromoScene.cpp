/*
 * Builds the popup and the floating badge out of templates. For the popup it makes the pictures
 * first, then one template per kind of element (title, message, centre button, bottom button,
 * image), and last the popup template, which holds links to those five. The badge's template is
 * registered and instantiated in one call. Both share the loader template and the icon tile and
 * ring, and neither needs the other to have run. The builders keep raw pointers to textures and
 * templates, so these must stay at their addresses for as long as anything can be instantiated.
 */
#include "scene/PromoScene.h"

#include "display/GameButton.h"
#include "platform/UHttp.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"
#include "runtime/TouchArea.h"
#include "scene/SceneKit.h"
#include "windows/FlowAds.h"
#include "windows/Popup.h"
#include "windows/PopupElement.h"
#include "windows/winButtomButton.h"
#include "windows/winImageload.h"
#include "windows/wincenterbutton.h"
#include "windows/wintop.h"
#include "windows/wintopMess.h"

#include <string>
#include <vector>

namespace glint {

namespace {

// Turns design px into world units, which the positions and touch areas below are given in.
constexpr float PX = SceneKit::PX;
// Where an element's pictures sit, right of its origin (world units).
constexpr float CENTRE = PopupElement::OFFSET_X;
// The popup draws on LAYER; the loaded icon and its ring on ICON_LAYER above it.
constexpr const char* LAYER = "PopWin";
constexpr const char* ICON_LAYER = "PopWin1";
// The badge draws on a layer of its own, apart from the popup's two.
constexpr const char* BADGE_LAYER = "FlowAd";
// Design px: how far a panel slice reaches into the next element, and how far the head rises above the
// first element.
constexpr int OVERLAP = 6;
// Used for the title element alone; the other slices start level with their element's origin.
constexpr int HEAD = 16;
// The pills' faces sit above their lips: they are drawn a little low, so that face and caption share a
// centre.
constexpr float PILL_DROP = 1.25f;
// The tile's side. The ring is 76 px wide, so it stands 6 px outside the tile all round.
constexpr int ICON_SIZE = 64;

// What each picture index shows, by element kind.
const std::vector<std::string> TITLES = {"GLINTFALL", "THANK YOU", "YOU MAY LIKE"};
// In these lists the position is the index, so a text put in the middle would shift the meaning of
// those after it; new ones belong at the end.
const std::vector<std::string> MESSAGES = {"ENJOYING THE GAME?", "THANKS FOR TELLING US!"};
const std::vector<std::string> CENTRE_CAPTIONS = {"YES, RATE IT", "NOT REALLY", "LATER", "TAKE A LOOK"};
const std::vector<std::string> BOTTOM_CAPTIONS = {"OK", "LATER", "CLOSE"};

// The panel's middle slice is not listed, because its height depends on the element; middleSlice
// adds it for each height.
constexpr SceneKit::Art POPUP_ART[] = {
    {"pop_panel_top", PromoScene::PANEL_WIDTH, 64},
    {"pop_panel_bottom", PromoScene::PANEL_WIDTH, 64},
    {"pop_ribbon", 360, 44},
    {"pop_button", 190, 30},
    {"pop_button_close", 140, 30},
    {"pop_icon_tile", ICON_SIZE, ICON_SIZE},
    {"pop_icon_ring", 76, 76},
};
// Repeats the tile and ring of POPUP_ART, so that the badge can be made without the popup's
// pictures.
constexpr SceneKit::Art BADGE_ART[] = {
    {"pop_icon_tile", ICON_SIZE, ICON_SIZE},
    {"pop_icon_ring", 76, 76},
    {"flow_glow", 104, 104},
};

// Finds the loader template or adds it on the first call, so the popup and the badge use the same
// one whichever is set up first.
const Template& loaderLink(Runtime& rt) {
    if (const Template* link = rt.templateNamed("UHttp_link"))
        return *link;
    return rt.addTemplate({"UHttp_link", [](SceneObject& root) { root.add<UHttp>(); }});
}

// A text picture in a box `width` design px wide, the text centred in it (squeezed when longer). Named apart
// from the pages' text pictures, which may show the same words at another size.
const Texture& caption(Runtime& rt, const char* style, const std::string& text, int height, int width) {
    const std::string name = std::string("popup:") + style + ":" + text;
    if (const Texture* t = rt.texture(name))
        return *t;
    return rt.addTexture({name, width, height, std::string("glyph:") + style + ":" + text});
}

// One picture template per text.
std::vector<const Template*> captions(Runtime& rt, const char* name, const std::vector<std::string>& texts,
                                      const char* style, int height, int width) {
    // The result keeps the order of the texts: entry i, named with i at its end, shows texts[i].
    // Order 3 puts the words over a pill's face, which draws at 2.
    std::vector<const Template*> out;
    for (std::size_t i = 0; i < texts.size(); ++i)
        out.push_back(&SceneKit::pictureTemplate(rt, name + std::to_string(i),
                                                 &caption(rt, style, texts[i], height, width), LAYER, 3));
    return out;
}

// The titles: the ribbon with its text on it.
std::vector<const Template*> titles(Runtime& rt) {
    // Needs POPUP_ART to be added already. The 280 px text box leaves 40 px of the 360 px ribbon
    // free at either end for its tails.
    const Texture* ribbon = rt.texture("pop_ribbon");
    std::vector<const Template*> out;
    for (std::size_t i = 0; i < TITLES.size(); ++i) {
        const Texture* text = &caption(rt, "text1", TITLES[i], 30, 280);
        // The builder runs later, so it copies the two pointers and refers to nothing local to
        // this loop.
        out.push_back(&rt.addTemplate({"PopTitle_" + std::to_string(i), [ribbon, text](SceneObject& root) {
                                           SceneKit::addPicture(root, ribbon, LAYER, 2);
                                           SceneObject& label = root.runtime().create("Caption", &root);
                                           // on the banner, which sits above the ribbon's tails
                                           label.setLocalPosition({0, 2 * PX, 0});
                                           SceneKit::addPicture(label, text, LAYER, 3);
                                       }}));
    }
    return out;
}

// The middle slice of the panel for an element `height` design px high.
const Texture* middleSlice(Runtime& rt, int height) {
    // Keyed by the element's own height, so elements of equal height share a slice. A height of
    // 50, say, gives pop_panel_mid_50, a picture 56 px high whose last 6 px reach under the next
    // element.
    const std::string name = "pop_panel_mid_" + std::to_string(height);
    if (const Texture* t = rt.texture(name))
        return t;
    return &rt.addTexture({name, PromoScene::PANEL_WIDTH, height + OVERLAP, "art/pop_panel_mid.svg"});
}

// A slice of the panel behind an element, its top `above` design px over the element's origin.
void panelSlice(Runtime& rt, SceneObject& element, const Texture* slice, int above) {
    SceneObject& o = rt.create("Panel", &element);
    // World y grows upwards and a picture is placed by its centre, so the centre lies half the
    // slice's height below its top. The head, 64 px high and raised by 16, is centred at 16 - 32 =
    // -16 and spans from 16 above the origin to 48 below. The slice's height is read here, so it
    // must not be null.
    o.setLocalPosition({CENTRE, (static_cast<float>(above) - static_cast<float>(slice->height) / 2) * PX, 0});
    SceneKit::addPicture(o, slice, LAYER, 0);
}

// The pressable pill of a button element `height` design px high.
Ref<GameButton> pill(Runtime& rt, SceneObject& element, const Texture* face, int height) {
    // Position and touch area both come from the arguments: in an element 40 px high the pill's
    // centre is 20 + 1.25 = 21.25 px below the origin, and the area that takes presses is exactly
    // the face's size, 190 by 30 for the amber one. The face must not be null. The button is
    // returned for the element to keep in its ButtonBG.
    SceneObject& o = rt.create("ButtonBG", &element);
    o.setLocalPosition({CENTRE, -(static_cast<float>(height) / 2 + PILL_DROP) * PX, 0});
    SceneKit::addPicture(o, face, LAYER, 2);
    o.add<TouchArea>(static_cast<float>(face->width) * PX, static_cast<float>(face->height) * PX);
    auto& button = o.add<GameButton>();
    button.PressAlpha = 0.75f;
    return &button;
}

// The picture sits at its parent's origin; a caller that wants it elsewhere moves the returned
// object.
SceneObject& pictureAt(Runtime& rt, const char* name, SceneObject& parent, const Texture* texture,
                       const char* layer, int order) {
    SceneObject& o = rt.create(name, &parent);
    SceneKit::addPicture(o, texture, layer, order);
    return o;
}

} // namespace

// The order of the steps matters: pictures, then the texts and slices made with them, then the
// element templates, and the popup template last, since it captures pointers to all the elements.
// Pages find the result by the name PopUp_link, so this has to run before they look it up.
void PromoScene::registerPopup(Runtime& rt) {
    // Has to come first: the lookups below give null for a picture not yet added, and the slices
    // and pills read the size of theirs.
    SceneKit::addArt(rt, POPUP_ART);
    const Template* loader = &loaderLink(rt);
    const Texture* head = rt.texture("pop_panel_top");
    const Texture* foot = rt.texture("pop_panel_bottom");
    const Texture* amber = rt.texture("pop_button");
    const Texture* violet = rt.texture("pop_button_close");
    const Texture* tile = rt.texture("pop_icon_tile");
    const Texture* ring = rt.texture("pop_icon_ring");
    // Only the three kinds that stand between head and foot get a middle slice; the title uses the
    // head and the bottom button the foot.
    const Texture* messageSlice = middleSlice(rt, wintopMess::HEIGHT);
    const Texture* buttonSlice = middleSlice(rt, wincenterbutton::HEIGHT);
    const Texture* imageSlice = middleSlice(rt, winImageload::HEIGHT);

    const std::vector<const Template*> title = titles(rt);
    const std::vector<const Template*> message = captions(rt, "PopMessage_", MESSAGES, "text0", 24, 280);
    const std::vector<const Template*> centre = captions(rt, "PopCentre_", CENTRE_CAPTIONS, "text0", 21, 170);
    const std::vector<const Template*> bottom = captions(rt, "PopBottom_", BOTTOM_CAPTIONS, "text0", 18, 120);

    // The element receives the whole list of titles, not a single one, so one template serves
    // every title. The lists are captured by value, because the local vectors are gone when the
    // builder runs.
    const Template* top = &rt.addTemplate({"wintop_link", [=](SceneObject& root) {
                                               root.add<wintop>().title = title;
                                               panelSlice(root.runtime(), root, head, HEAD);
                                           }});
    const Template* mess = &rt.addTemplate({"wintopMess_link", [=](SceneObject& root) {
                                                root.add<wintopMess>().message = message;
                                                panelSlice(root.runtime(), root, messageSlice, 0);
                                            }});
    const Template* centreButton = &rt.addTemplate({"wincenterbutton_link", [=](SceneObject& root) {
                                                        Runtime& r = root.runtime();
                                                        auto& button = root.add<wincenterbutton>();
                                                        button.title = centre;
                                                        panelSlice(r, root, buttonSlice, 0);
                                                        // The pill is made after the component, whose height
                                                        // decides where the pill's centre goes.
                                                        button.ButtonBG = pill(r, root, amber, button.height);
                                                    }});
    const Template* bottomButton = &rt.addTemplate({"winButtomButton_link", [=](SceneObject& root) {
                                                        Runtime& r = root.runtime();
                                                        auto& button = root.add<winButtomButton>();
                                                        button.title = bottom;
                                                        // The foot is a fixed 64 px picture, so this
                                                        // element's panel does not follow its height as the
                                                        // middle slices do.
                                                        panelSlice(r, root, foot, 0);
                                                        button.ButtonBG =
                                                            pill(r, root, violet, button.height);
                                                    }});
    const Template* image =
        &rt.addTemplate({"winImageload_link", [=](SceneObject& root) {
                             Runtime& r = root.runtime();
                             auto& element = root.add<winImageload>();
                             element.UHttp_link = loader;
                             panelSlice(r, root, imageSlice, 0);
                             // Half the element's height below its origin. Icon and ring are
                             // siblings here, so each is given this same point to stay concentric.
                             const Vec3 middle{CENTRE, -static_cast<float>(element.height) / 2 * PX, 0};
                             SceneObject& icon = pictureAt(r, "Images", root, tile, LAYER, 1);
                             icon.setLocalPosition(middle);
                             element.Images = &icon;
                             // On the layer above the tile's, so the ring is drawn over the icon
                             // whatever their orders are.
                             pictureAt(r, "Ring", root, ring, ICON_LAYER, 2).setLocalPosition(middle);
                         }});

    rt.addTemplate({"PopUp_link", [=](SceneObject& root) {
                        auto& popup = root.add<Popup>();
                        popup.wintop_link = top;
                        popup.wintopMess_link = mess;
                        popup.wincenterbutton_link = centreButton;
                        popup.winButtomButton_link = bottomButton;
                        popup.winImageload_link = image;
                        // Invisible and far larger than the screen, even while the popup grows: a touch
                        // beside the popup reaches nothing behind it.
                        auto& blocker = root.add<TouchArea>(100.0f, 100.0f);
                        blocker.sortingLayer = LAYER;
                        blocker.order = 0;
                    }});
}

// Gives the badge's component on a new object made without a parent. The reference lasts only as
// long as that object does.
FlowAds& PromoScene::makeFlowAds(Runtime& rt) {
    SceneKit::addArt(rt, BADGE_ART);
    const Template* loader = &loaderLink(rt);
    const Texture* tile = rt.texture("pop_icon_tile");
    const Texture* ring = rt.texture("pop_icon_ring");
    const Texture* glow = rt.texture("flow_glow");
    const Template& link = rt.addTemplate({"FlowAds_link", [=](SceneObject& root) {
                                               Runtime& r = root.runtime();
                                               root.setName("FlowAds");
                                               auto& badge = root.add<FlowAds>();
                                               badge.UHttp_link = loader;
                                               SceneObject& image =
                                                   pictureAt(r, "FlowAdsImage", root, tile, BADGE_LAYER, 1);
                                               // In world units, not design px, and on the image
                                               // itself, so that the button added next to it shares
                                               // the object.
                                               image.add<TouchArea>(0.76f, 0.76f);
                                               auto& button = image.add<GameButton>();
                                               button.PressAlpha = 0.75f;
                                               badge.Image = &image;
                                               badge.ImageButton = &button;
                                               // Glow and ring are children of the image and move
                                               // with it. Orders 0, 1 and 2 stack glow, tile and
                                               // ring; at 104 px the glow shows 14 px beyond the 76
                                               // px ring.
                                               pictureAt(r, "Glow", image, glow, BADGE_LAYER, 0);
                                               pictureAt(r, "Ring", image, ring, BADGE_LAYER, 2);
                                           }});
    // The result of get is not checked for null, which holds because the builder above adds the
    // FlowAds component to the root itself.
    return *rt.instantiate(link).get<FlowAds>();
}

} // namespace glint
