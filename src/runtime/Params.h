#pragma once

#include "runtime/Value.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace glint {

// The parameter table passed with calls by name: string keys, values of any kind. Shared by reference
// (ParamsPtr) between whoever built it and the timers, tweens and pages that pass it on.
class Params {
public:
    Params() = default;
    Params(std::initializer_list<std::pair<const std::string, Value>> init) : values_(init) {}

    static ParamsPtr make() { return std::make_shared<Params>(); }
    static ParamsPtr make(std::initializer_list<std::pair<const std::string, Value>> init) {
        return std::make_shared<Params>(init);
    }

    bool has(std::string_view key) const { return find(key) != nullptr; }
    const Value* find(std::string_view key) const;
    // Null value when the key is absent.
    const Value& get(std::string_view key) const;
    void set(std::string_view key, Value value);
    bool remove(std::string_view key);
    std::size_t size() const { return values_.size(); }

    int getInt(std::string_view key, int fallback = 0) const;
    float getFloat(std::string_view key, float fallback = 0) const;
    std::string getString(std::string_view key) const;
    bool getBool(std::string_view key, bool fallback = false) const;
    SceneObject* getObject(std::string_view key) const;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, Value, Hash, std::equal_to<>> values_;
};

} // namespace glint
