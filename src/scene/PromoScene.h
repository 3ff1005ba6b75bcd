#pragma once

namespace glint {

class FlowAds;
class Runtime;

// The scene content of self-promotion: the composite popup ("PopUp_link") with the templates and pictures
// of its five element kinds, the floating promotion badge, and the loader template ("UHttp_link") that both
// read icons with.
//
// The popup's panel is made of slices that its elements carry: the title strip brings the rounded head,
// messages, centre buttons and the picture bring middle slices of their own height, and the bottom button
// brings the rounded foot, so a popup that starts with a title and ends with a bottom button is framed
// whatever lies between. Each slice reaches a little into the next element, which covers it, so that no
// seam opens between them while the popup grows or shrinks.
class PromoScene {
public:
    PromoScene() = delete;

    // Design px.
    static constexpr int PANEL_WIDTH = 320;

    static void registerPopup(Runtime& rt);
    // The badge, on its own object at the scene's root; hidden until its icon has loaded and a page shows it.
    static FlowAds& makeFlowAds(Runtime& rt);
};

} // namespace glint
