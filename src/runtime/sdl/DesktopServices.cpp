/*
 * Passes each request to SDL and turns a zero result into an empty string, anything else into
 * SDL's error text.
 */
#include "runtime/sdl/DesktopServices.h"

#include <SDL.h>

namespace glint {

std::string DesktopServices::setClipboard(const std::string& text) {
    return SDL_SetClipboardText(text.c_str()) == 0 ? std::string() : std::string(SDL_GetError());
}

std::string DesktopServices::openUrl(const std::string& url) {
    return SDL_OpenURL(url.c_str()) == 0 ? std::string() : std::string(SDL_GetError());
}

} // namespace glint
