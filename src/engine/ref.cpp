#include "engine/ref.h"

#include <cassert>
#include <utility>

namespace engine {

Ref::~Ref() = default;

void Ref::retain() {
    assert(referenceCount_ > 0);
    ++referenceCount_;
}

void Ref::release() {
    assert(referenceCount_ > 0);
    if (--referenceCount_ == 0) {
        delete this;
    }
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::getInstance() {
    // Never destroyed, like the other engine singletons: what is handed over
    // in the last moments of the process stays reachable instead of being
    // dropped with the pool by a static destructor.
    static AutoreleasePool* const pool = new AutoreleasePool();
    return *pool;
}

void AutoreleasePool::add(Ref* object) {
    objects_.push_back(object);
}

void AutoreleasePool::drain() {
    // A destructor may autorelease further objects; keep going until empty.
    while (!objects_.empty()) {
        std::vector<Ref*> batch;
        std::swap(batch, objects_);
        for (Ref* object : batch) {
            object->release();
        }
    }
}

}  // namespace engine
