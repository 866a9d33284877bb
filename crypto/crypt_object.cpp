/*
 * Out-of-line parts of the object root: the root class descriptor, the release that deletes at
 * zero, allocation operators that zero-fill an instance before freeing it, and creation from a
 * descriptor, which registers the class before calling its factory.
 */
#include "crypto/crypt_object.h"

#include "crypto/secure_buffer.h"

namespace morvel {

const TClassInfo* TCryptObject::StaticClass() noexcept
{
    static const TClassInfo info = TClassInfo::Describe<TCryptObject>("TCryptObject");
    return &info;
}

int32_t TCryptObject::Release() noexcept
{
    // fetch_sub returns the old value, so releasing the last reference yields 0 and deletes the
    // object. acq_rel orders the holders' earlier writes before the delete.
    const int32_t count = refCount_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count <= 0)
        delete this;
    return count;
}

void* TCryptObject::operator new(std::size_t size)
{
    return ::operator new(size);
}

void* TCryptObject::operator new(std::size_t size, std::align_val_t align)
{
    return ::operator new(size, align);
}

void TCryptObject::operator delete(void* p, std::size_t size) noexcept
{
    SecureWipe(p, size);
    ::operator delete(p);
}

void TCryptObject::operator delete(void* p, std::size_t size, std::align_val_t align) noexcept
{
    SecureWipe(p, size);
    ::operator delete(p, align);
}

TRef<TCryptObject> CreateObject(TCryptClass cls)
{
    if (!cls || !cls->Factory)
        return nullptr;
    AddRegisteredClass(cls);
    return TRef<TCryptObject>(cls->Factory());
}

} // namespace morvel
