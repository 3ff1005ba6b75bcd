#pragma once

#include <any>
#include <string>

namespace glint {

class EventDispatcher;

// What a data listener receives: the event's name, its data (any record, or none) and who sent it.
struct EventObject {
    std::string name;
    std::any data;
    EventDispatcher* target = nullptr;

    template <class T> const T* dataAs() const { return std::any_cast<T>(&data); }
};

} // namespace glint
