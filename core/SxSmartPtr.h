#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstddef>
#include <utility>

/** Intrusive reference count shared by the image classes, so that property
    sets and their copies can share one image without copying its pixels.

    A new object has a count of 1 and belongs to its creator. Every further
    holder calls retain() when it takes the object and release() when it is
    done; the last release() deletes it. The count is atomic because images
    change hands between the message thread and render or worker threads.
*/
class SxSmartPtr
{
public:
    SxSmartPtr() noexcept = default;
    virtual ~SxSmartPtr();

    virtual void retain() noexcept;
    virtual void release() noexcept;

    juce::int32 getReferenceCount() const noexcept { return referenceCount.load (std::memory_order_acquire); }

protected:
    // A copy is a new object: it starts with its own count of 1.
    SxSmartPtr (const SxSmartPtr&) noexcept {}
    SxSmartPtr& operator= (const SxSmartPtr&) = delete;

private:
    std::atomic<juce::int32> referenceCount { 1 };
};

/** Holds one reference on an SxSmartPtr object: retains on copy, releases on
    destruction. Our own code keeps images in these so that no path can leak or
    release twice; raw pointers only cross into the retain/release API.
*/
template <class ObjectType>
class SxRef
{
public:
    SxRef() noexcept = default;
    SxRef (std::nullptr_t) noexcept {}

    /** Takes over a reference the caller already holds (a new object's first one). */
    static SxRef adopt (ObjectType* object) noexcept
    {
        SxRef ref;
        ref.object = object;
        return ref;
    }

    /** Takes a further reference on an object someone else holds. */
    static SxRef share (ObjectType* object) noexcept
    {
        if (object != nullptr)
            object->retain();
        return adopt (object);
    }

    SxRef (const SxRef& other) noexcept : object (other.object)
    {
        if (object != nullptr)
            object->retain();
    }

    SxRef (SxRef&& other) noexcept : object (std::exchange (other.object, nullptr)) {}

    template <class OtherType>
    SxRef (SxRef<OtherType>&& other) noexcept : object (other.detach()) {}

    SxRef& operator= (SxRef other) noexcept
    {
        std::swap (object, other.object);
        return *this;
    }

    ~SxRef() { reset(); }

    void reset() noexcept
    {
        if (auto* old = std::exchange (object, nullptr))
            old->release();
    }

    /** Gives the held reference to the caller, who must release it. */
    [[nodiscard]] ObjectType* detach() noexcept { return std::exchange (object, nullptr); }

    ObjectType* get() const noexcept { return object; }
    ObjectType* operator->() const noexcept { return object; }
    ObjectType& operator*() const noexcept { return *object; }
    explicit operator bool() const noexcept { return object != nullptr; }
    bool operator== (std::nullptr_t) const noexcept { return object == nullptr; }
    bool operator== (const SxRef& other) const noexcept { return object == other.object; }

private:
    ObjectType* object = nullptr;
};

/** Creates an object and holds its first reference. */
template <class ObjectType, class... Args>
SxRef<ObjectType> makeSxRef (Args&&... args)
{
    return SxRef<ObjectType>::adopt (new ObjectType (std::forward<Args> (args)...));
}
