/*
 * Fetches the recommended app's icon through a UHttp child and puts it on the picture when the
 * completion event arrives. The parameters are ignored: the file name and address come from
 * GameData.
 */
#include "windows/winImageload.h"

#include "data/GameData.h"
#include "platform/UHttp.h"
#include "runtime/Listener.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"

namespace glint {

void winImageload::init(const ParamsPtr& /*para*/) {
    if (!UHttp_link)
        return;
    Http = runtime().instantiate(*UHttp_link, &object()).get<UHttp>();
    if (!Http)
        return;
    // Both listeners go on before Read, so even a read that ended at once would be heard.
    Http->addEventListener(UHttp::EVENT_HTTP_LOCDCOMPLTE,
                           Listener::of(this, &winImageload::loadCompletedHandle));
    Http->addEventListener(UHttp::EVENT_HTTP_ERROR, Listener::of(this, &winImageload::loadErrorHandle));
    Http->Read(GameData::tujian_icon + ".png", UHttp::image, true, false,
               GameData::ServerHost + GameData::image_Path);
}

void winImageload::loadCompletedHandle() {
    SceneObject* images = Images.get();
    auto* picture = images ? images->get<PictureRenderer>() : nullptr;
    // Without a renderer to take it, the loaded texture is simply not used.
    if (!picture)
        return;
    picture->sortingLayer = "PopWin1";
    picture->order = 1;
    picture->material.mainTexture = Http->texture;
}

void winImageload::Dispose() {
    // The reader is stopped first, while the element it reports to still exists.
    if (Http)
        Http->Dispose();
    Popup_Root.reset();
    Http.reset();
    object().destroy();
}

} // namespace glint
