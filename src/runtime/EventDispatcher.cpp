#include "runtime/EventDispatcher.h"

#include <algorithm>

namespace glint {

void Listener::operator()(const EventObject& event) const {
    if (!alive())
        return;
    if (data_)
        data_(event);
    else if (plain_)
        plain_();
}

void EventDispatcher::addEventListener(std::string_view name, Listener listener) {
    Lists& lists = lists_[std::string(name)];
    auto& list = listener.takesData() ? lists.data : lists.plain;
    // A destroyed component's listeners are quiet and mostly never removed: they go here, so that a
    // long-lived dispatcher's lists do not grow with every short-lived listener.
    std::erase_if(list, [](const Entry& e) { return !e.listener.alive(); });
    list.push_back({std::move(listener), nextSerial_++});
}

void EventDispatcher::removeEventListener(std::string_view name, const Listener& listener) {
    auto it = lists_.find(std::string(name));
    if (it == lists_.end())
        return;
    auto& list = listener.takesData() ? it->second.data : it->second.plain;
    if (auto found =
            std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.listener == listener; });
        found != list.end())
        list.erase(found);
}

bool EventDispatcher::hasEventListener(std::string_view name) const {
    auto it = lists_.find(std::string(name));
    return it != lists_.end() && !(it->second.data.empty() && it->second.plain.empty());
}

bool EventDispatcher::registered(const std::string& name, bool data, std::uint64_t serial) const {
    auto it = lists_.find(name);
    if (it == lists_.end())
        return false;
    const auto& list = data ? it->second.data : it->second.plain;
    return std::any_of(list.begin(), list.end(), [serial](const Entry& e) { return e.serial == serial; });
}

void EventDispatcher::dispatchEvent(std::string_view name, std::any data) {
    if (silenced())
        return;
    std::string key(name);
    auto it = lists_.find(key);
    if (it == lists_.end())
        return;
    // Copies: a listener may add, remove or clear listeners, or destroy this dispatcher's object. Each one
    // is looked up again just before it runs.
    const Lists snapshot = it->second;
    const EventObject event{key, std::move(data), this};
    for (const bool isData : {true, false})
        for (const Entry& e : isData ? snapshot.data : snapshot.plain) {
            if (silenced())
                return;
            if (registered(key, isData, e.serial))
                e.listener(event);
        }
}

} // namespace glint
