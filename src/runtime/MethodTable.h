#pragma once

#include "runtime/Params.h"
#include "runtime/Value.h"

#include <initializer_list>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace glint {

class Component;

// The methods a component class answers to when called by name. Each class that has any builds one
// table, naming its base class's table so that inherited handlers are found too:
//
//     const MethodTable& Block::methods() {
//         static const MethodTable table(&Sprite::methods(), {
//             MethodTable::bind<&Block::enterFrame>("enterFrame"),
//         });
//         return table;
//     }
//
// A handler may take nothing, the argument as a Value, or the argument as a parameter table (null when the
// argument is not a table).
class MethodTable {
public:
    using Invoker = void (*)(Component&, const Value&);
    struct Entry {
        std::string_view name;
        Invoker invoke;
    };

    MethodTable(const MethodTable* base, std::initializer_list<Entry> entries)
        : base_(base), entries_(entries) {}

    // Most derived first, so a subclass's handler hides its base's handler of the same name.
    const Entry* find(std::string_view name) const {
        for (const MethodTable* t = this; t; t = t->base_)
            for (const Entry& e : t->entries_)
                if (e.name == name)
                    return &e;
        return nullptr;
    }

    template <auto Method> static Entry bind(std::string_view name) { return {name, &invoke<Method>}; }

private:
    template <class> struct Signature;
    template <class R, class C, class... A> struct Signature<R (C::*)(A...)> {
        using Class = C;
        using Args = std::tuple<std::remove_cvref_t<A>...>;
    };

    template <auto Method> static void invoke(Component& c, const Value& arg) {
        using S = Signature<decltype(Method)>;
        auto& self = static_cast<typename S::Class&>(c);
        if constexpr (std::tuple_size_v<typename S::Args> == 0)
            (self.*Method)();
        else if constexpr (std::is_same_v<typename S::Args, std::tuple<ParamsPtr>>)
            (self.*Method)(arg.asTable());
        else {
            static_assert(std::is_same_v<typename S::Args, std::tuple<Value>>,
                          "a handler takes nothing, a Value or a ParamsPtr");
            (self.*Method)(arg);
        }
    }

    const MethodTable* base_;
    std::vector<Entry> entries_;
};

} // namespace glint
