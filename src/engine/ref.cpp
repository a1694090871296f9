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
    static AutoreleasePool pool;
    return pool;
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
