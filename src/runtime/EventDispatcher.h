#pragma once

#include "runtime/EventObject.h"
#include "runtime/Listener.h"

#include <any>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace glint {

// Listeners by event name. A dispatch calls the name's data listeners, then its plain listeners, each in
// the order they were added. Listeners added during a dispatch count from the next one; a listener
// removed during a dispatch, or cleared, is not called by it any more. A dispatcher that says it is
// silenced (a component whose object was destroyed) reaches nobody, even in the middle of a dispatch.
// A name nobody listens to is ignored. A dispatcher must outlive its own dispatches (components do: they
// are freed at the end of the frame).
class EventDispatcher {
public:
    virtual ~EventDispatcher() = default;

    void addEventListener(std::string_view name, Listener listener);
    // Removes the first equal listener of that kind; nothing when there is none.
    void removeEventListener(std::string_view name, const Listener& listener);
    void dispatchEvent(std::string_view name, std::any data = {});
    bool hasEventListener(std::string_view name) const;
    void clearEventListeners() { lists_.clear(); }

protected:
    virtual bool silenced() const { return false; }

private:
    struct Entry {
        Listener listener;
        std::uint64_t serial; // tells this registration apart from an equal listener added again
    };
    struct Lists {
        std::vector<Entry> data;
        std::vector<Entry> plain;
    };
    bool registered(const std::string& name, bool data, std::uint64_t serial) const;

    std::unordered_map<std::string, Lists> lists_;
    std::uint64_t nextSerial_ = 0;
};

} // namespace glint
