/*
 * Keeps the process-wide list of Java class bindings and reads typed values out of call results. A
 * registration is normalised, merged by class name, then passed to the linked backend through
 * bindingRegistered, which may act on it at once. The accessors share no state with the table:
 * they test the type a variant holds and fall back without converting.
 */
#include <algorithm>

#include "engine/java/java_bridge.h"
#include "engine/java/signature.h"

namespace engine::java {

namespace {

std::vector<ClassBinding>& table() {
    static std::vector<ClassBinding> classes;
    return classes;
}

// Entries match by name and signature together, so overloads stay apart. Merging b()V and c()V
// into a()V, b()V replaces the second and appends one, giving three.
template <class Entry>
void mergeEntries(std::vector<Entry>& into, const std::vector<Entry>& from) {
    for (const Entry& entry : from) {
        auto same = std::find_if(into.begin(), into.end(), [&entry](const Entry& existing) {
            return existing.name == entry.name && existing.signature == entry.signature;
        });
        if (same != into.end()) {
            *same = entry;
        } else {
            into.push_back(entry);
        }
    }
}

}  // namespace

void registerBinding(const ClassBinding& binding) {
    ClassBinding normalised = binding;
    normalised.className = detail::normaliseClassName(binding.className);
    auto& classes = table();
    auto existing = std::find_if(classes.begin(), classes.end(), [&](const ClassBinding& entry) {
        return entry.className == normalised.className;
    });
    if (existing == classes.end()) {
        classes.push_back(normalised);
    } else {
        mergeEntries(existing->methods, normalised.methods);
        mergeEntries(existing->natives, normalised.natives);
    }
    // Only this registration's entries go to the backend, so earlier ones are not handed over
    // again.
    detail::bindingRegistered(normalised);
}

// The reference is live: a later registration may reallocate the vector and move its elements.
const std::vector<ClassBinding>& bindings() {
    return table();
}

bool asBool(const CallResult& result, bool fallback) {
    return result.ok ? asBool(result.value, fallback) : fallback;
}

ObjectRef asObject(const CallResult& result) {
    if (!result.ok) {
        return nullptr;
    }
    const auto* object = std::get_if<ObjectRef>(&result.value);
    return object != nullptr ? *object : nullptr;
}

bool asBool(const Value& value, bool fallback) {
    const auto* found = std::get_if<bool>(&value);
    return found != nullptr ? *found : fallback;
}

// The type must match exactly: a Value holding 2.5 gives the fallback, not 2.
int asInt(const Value& value, int fallback) {
    const auto* found = std::get_if<int>(&value);
    return found != nullptr ? *found : fallback;
}

double asDouble(const Value& value, double fallback) {
    const auto* found = std::get_if<double>(&value);
    return found != nullptr ? *found : fallback;
}

std::string asString(const Value& value) {
    const auto* found = std::get_if<std::string>(&value);
    return found != nullptr ? *found : std::string();
}

Bytes asBytes(const Value& value) {
    const auto* found = std::get_if<Bytes>(&value);
    return found != nullptr ? *found : Bytes();
}

}  // namespace engine::java
