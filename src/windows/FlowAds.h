#pragma once

#include "display/BaseSpriteAnim.h"
#include "runtime/ObjectRef.h"
#include "runtime/Ref.h"

namespace glint {

class GameButton;
class UHttp;
struct Template;

// The small pulsing badge with the icon of another app that pages and windows show at a place of their
// own. Its icon is read once per run (from the cache, else from the server); the badge shows only after
// that and only while there is a network. A press opens the app's store page and retires the badge for
// good: the mark "<app id>_flowtui" keeps it away at later launches too, until another app is named.
//
// While shown it listens to its button once, however often it is shown again in between.
class FlowAds : public BaseSpriteAnim {
public:
    // Set in the badge's template.
    const Template* UHttp_link = nullptr;
    Ref<GameButton> ImageButton;
    ObjectRef Image;
    // Set by the badge.
    Ref<UHttp> Http;
    bool loadAds = false;

    // The badge starts hidden.
    void start() override;
    bool CanShow() const;
    void Init();
    void loadCompletedHandle();
    void loadErrorHandle() {}
    // Design pixels.
    void ShowFlowAds(float xx, float yy);
    void HideFlowAds();
    void PressFlowAdsHandle();
    // On screen now: loaded, asked to show and not hidden or pressed since.
    bool shown() const;

    // The preference key that marks the badge's app as opened.
    static std::string pressedKey();
};

} // namespace glint
