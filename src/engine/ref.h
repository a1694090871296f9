#pragma once

#include <cstddef>
#include <vector>

namespace engine {

// Intrusive reference count. A new object starts with one reference owned by
// its creator; `create()` helpers hand that reference to the autorelease pool,
// so an object nobody retains is destroyed when the pool drains at the end of
// the frame.
class Ref {
  public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    // Destroys the object when the last reference goes.
    void release();
    // Gives one reference to the current autorelease pool.
    Ref* autorelease();
    unsigned getReferenceCount() const { return referenceCount_; }

  protected:
    Ref() = default;

  private:
    unsigned referenceCount_ = 1;
};

// References handed over by `autorelease`, released together by `drain`.
// The director drains it at the end of every tick.
class AutoreleasePool {
  public:
    static AutoreleasePool& getInstance();
    void add(Ref* object);
    void drain();
    std::size_t size() const { return objects_.size(); }

  private:
    std::vector<Ref*> objects_;
};

// Owning handle that retains on copy and releases on destruction.
template <class T>
class RefPtr {
  public:
    RefPtr() = default;
    RefPtr(T* object) : object_(object) {  // NOLINT(google-explicit-constructor)
        if (object_)
            object_->retain();
    }
    RefPtr(const RefPtr& other) : RefPtr(other.object_) {}
    RefPtr(RefPtr&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    RefPtr& operator=(RefPtr other) noexcept {
        T* old = object_;
        object_ = other.object_;
        other.object_ = old;
        return *this;
    }
    ~RefPtr() {
        if (object_)
            object_->release();
    }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    void reset() { *this = RefPtr(); }

  private:
    T* object_ = nullptr;
};

// The usual `create()` body: construct, run `init()`, hand back autoreleased,
// or nothing when `init()` fails.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    T* object = new T(static_cast<Args&&>(args)...);
    if (!object->init()) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

}  // namespace engine
