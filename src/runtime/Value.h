#pragma once

#include "runtime/ObjectRef.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace glint {

class Params;
using ParamsPtr = std::shared_ptr<Params>;

// One value of a parameter table, or the argument of a call by name. Null when nothing was passed.
class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(std::int32_t v) : v_(v) {}
    Value(float v) : v_(v) {}
    Value(double v) : v_(static_cast<float>(v)) {}
    Value(bool v) : v_(v) {}
    Value(const char* v) : v_(std::string(v)) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(ObjectRef v) : v_(v) {}
    Value(const SceneObject* v) : v_(ObjectRef(v)) {}
    Value(ParamsPtr v) {
        if (v)
            v_ = std::move(v);
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool isInt() const { return std::holds_alternative<std::int32_t>(v_); }
    bool isFloat() const { return std::holds_alternative<float>(v_); }
    bool isString() const { return std::holds_alternative<std::string>(v_); }
    bool isBool() const { return std::holds_alternative<bool>(v_); }
    bool isObject() const { return std::holds_alternative<ObjectRef>(v_); }
    bool isTable() const { return std::holds_alternative<ParamsPtr>(v_); }

    // Numbers convert between int and float; anything else gives the fallback.
    std::int32_t asInt(std::int32_t fallback = 0) const;
    float asFloat(float fallback = 0) const;
    bool asBool(bool fallback = false) const;
    const std::string& asString() const;
    // Null when the value is not an object or the object is gone.
    SceneObject* asObject() const;
    ObjectRef asRef() const;
    ParamsPtr asTable() const;

    friend bool operator==(const Value&, const Value&) = default;

private:
    std::variant<std::monostate, std::int32_t, float, std::string, bool, ObjectRef, ParamsPtr> v_;
};

} // namespace glint
