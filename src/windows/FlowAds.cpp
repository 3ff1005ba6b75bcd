/*
 * Loads the badge's icon on demand and keeps showing and hiding behind loadAds. The first
 * ShowFlowAds only starts the request through Init and shows nothing; when the picture arrives,
 * loadCompletedHandle puts it on the image, starts the pulse and sets loadAds, so a later
 * ShowFlowAds makes the badge visible. A press hides it, clears loadAds and stores the mark that
 * CanShow reads.
 */
#include "windows/FlowAds.h"

#include "data/GameConfig.h"
#include "data/GameData.h"
#include "display/Event.h"
#include "display/GameButton.h"
#include "platform/AndroidInterface.h"
#include "platform/IphoneInterface.h"
#include "platform/UHttp.h"
#include "runtime/Listener.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"

namespace glint {

std::string FlowAds::pressedKey() {
    return GameData::flowtui_appleId + "_flowtui";
}

void FlowAds::start() {
    if (SceneObject* image = Image.get())
        image->setActive(false);
}

bool FlowAds::CanShow() const {
    // A mark that was not stored reads as 0, so a newly named app passes until its own key holds
    // 1.
    return !GameData::flowtujian_icon.empty() && !GameData::flowtui_appleId.empty() &&
           GameData::ReadIntPrefs(pressedKey(), 0) != 1 && GameData::NetAvailable != 0;
}

void FlowAds::Init() {
    if (!CanShow() || !UHttp_link)
        return;
    Http = runtime().instantiate(*UHttp_link, &object()).get<UHttp>();
    if (!Http)
        return;
    // Both listeners are in place before Read starts, so an answer that comes at once is not
    // missed.
    Http->addEventListener(UHttp::EVENT_HTTP_LOCDCOMPLTE, Listener::of(this, &FlowAds::loadCompletedHandle));
    Http->addEventListener(UHttp::EVENT_HTTP_ERROR, Listener::of(this, &FlowAds::loadErrorHandle));
    Http->Read(GameData::flowtujian_icon + ".png", UHttp::image, true, false,
               GameData::ServerHost + GameData::image_Path);
}

void FlowAds::loadCompletedHandle() {
    if (SceneObject* image = Image.get())
        if (auto* picture = image->get<PictureRenderer>()) {
            picture->sortingLayer = "FlowAd";
            picture->material.mainTexture = Http->texture;
        }
    init(Params::make({{"Type", PULSE}, {"ScaleBig", 0.08f}, {"ScaleSmall", 0.12f}}));
    loadAds = true;
}

void FlowAds::ShowFlowAds(float xx, float yy) {
    if (!loadAds) {
        // While Http is set, asking again starts no second request.
        if (!Http)
            Init();
        return;
    }
    // The network may have gone since the icon loaded, and CanShow is not asked again here.
    if (GameData::NetAvailable == 0)
        return;
    if (SceneObject* image = Image.get())
        image->setActive(true);
    SetFlashPostion(xx, yy);
    if (ImageButton) {
        // One listener while shown: a badge shown again without a hide would otherwise open the store
        // page once for every show.
        const Listener press = Listener::of(this, &FlowAds::PressFlowAdsHandle);
        ImageButton->removeEventListener(Event::EVENT_MOUSE_UP, press);
        ImageButton->addEventListener(Event::EVENT_MOUSE_UP, press);
    }
}

void FlowAds::HideFlowAds() {
    if (!loadAds)
        return;
    if (SceneObject* image = Image.get())
        image->setActive(false);
    if (ImageButton)
        ImageButton->removeEventListener(Event::EVENT_MOUSE_UP,
                                         Listener::of(this, &FlowAds::PressFlowAdsHandle));
}

bool FlowAds::shown() const {
    const SceneObject* image = Image.get();
    return loadAds && image && image->activeSelf();
}

void FlowAds::PressFlowAdsHandle() {
    if (GameData::Platform == GameConfig::IPHONE) {
        if (IphoneInterface* iphone = IphoneInterface::current())
            iphone->OpenAppleAppPage(GameData::flowtui_appleId);
    } else if (AndroidInterface* android = AndroidInterface::current()) {
        android->OpenGooglePlay(GameData::flowtui_appleId);
    }
    // Hiding comes before loadAds is cleared: HideFlowAds returns at once without it, which would
    // leave the image on screen and the listener attached.
    HideFlowAds();
    loadAds = false;
    GameData::SaveIntPrefs(pressedKey(), 1);
}

} // namespace glint
