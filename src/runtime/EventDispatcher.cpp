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
    (listener.takesData() ? lists.data : lists.plain).push_back(std::move(listener));
}

void EventDispatcher::removeEventListener(std::string_view name, const Listener& listener) {
    auto it = lists_.find(std::string(name));
    if (it == lists_.end())
        return;
    auto& list = listener.takesData() ? it->second.data : it->second.plain;
    if (auto found = std::find(list.begin(), list.end(), listener); found != list.end())
        list.erase(found);
}

bool EventDispatcher::hasEventListener(std::string_view name) const {
    auto it = lists_.find(std::string(name));
    return it != lists_.end() && !(it->second.data.empty() && it->second.plain.empty());
}

void EventDispatcher::dispatchEvent(std::string_view name, std::any data) {
    auto it = lists_.find(std::string(name));
    if (it == lists_.end())
        return;
    // Copies: a listener may add, remove or clear, or destroy this dispatcher's object (which only
    // clears the lists at the end of the frame).
    const std::vector<Listener> dataListeners = it->second.data;
    const std::vector<Listener> plainListeners = it->second.plain;
    const EventObject event{std::string(name), std::move(data), this};
    for (const Listener& l : dataListeners)
        l(event);
    for (const Listener& l : plainListeners)
        l(event);
}

} // namespace glint
