#pragma once

#include "runtime/EventObject.h"
#include "runtime/Listener.h"

#include <any>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace glint {

// Listeners by event name. A dispatch calls the name's data listeners, then its plain listeners, each in
// the order they were added, over copies of the lists: listeners added or removed during a dispatch count
// from the next one. A name nobody listens to is ignored.
class EventDispatcher {
public:
    void addEventListener(std::string_view name, Listener listener);
    // Removes the first equal listener of that kind; nothing when there is none.
    void removeEventListener(std::string_view name, const Listener& listener);
    void dispatchEvent(std::string_view name, std::any data = {});
    bool hasEventListener(std::string_view name) const;
    void clearEventListeners() { lists_.clear(); }

private:
    struct Lists {
        std::vector<Listener> data;
        std::vector<Listener> plain;
    };
    std::unordered_map<std::string, Lists> lists_;
};

} // namespace glint
