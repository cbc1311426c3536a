#include "core/SxSmartPtr.h"

SxSmartPtr::~SxSmartPtr() = default;

void SxSmartPtr::retain() noexcept
{
    referenceCount.fetch_add (1, std::memory_order_relaxed);
}

void SxSmartPtr::release() noexcept
{
    // acq_rel: the thread that deletes must see every write of the other holders.
    if (referenceCount.fetch_sub (1, std::memory_order_acq_rel) == 1)
        delete this;
}
