/*
 * Keeps secret bytes in a heap block that is locked into memory where the limit allows and wiped
 * before it is freed. All growth goes through reallocate, which copies into a fresh locked block
 * and then wipes and frees the old one. Resize zeroes added bytes and wipes cut ones. Assign and
 * append notice a source lying inside the buffer itself, so copying from its own bytes still works
 * when the block moves.
 */
#include "crypto/secure_buffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace morvel {

void SecureWipe(void* data, std::size_t size) noexcept
{
    if (data && size)
        explicit_bzero(data, size);
}

namespace {

// Kept out of swap where the memory-lock limit allows; a refusal only costs
// that protection.
void lockPages(void* data, std::size_t size) noexcept
{
    if (data && size)
        ::mlock(data, size);
}

void releaseBlock(uint8_t* data, std::size_t capacity) noexcept
{
    if (!data)
        return;
    SecureWipe(data, capacity);
    // Zero capacity was never locked (lockPages skips it), so only a real block is unlocked.
    if (capacity)
        ::munlock(data, capacity);
    ::operator delete(data);
}

} // namespace

SecureBuffer::SecureBuffer(std::size_t size)
{
    resize(size);
}

SecureBuffer::SecureBuffer(const void* data, std::size_t size)
{
    assign(data, size);
}

SecureBuffer::SecureBuffer(std::string_view bytes) : SecureBuffer(bytes.data(), bytes.size())
{}

SecureBuffer::SecureBuffer(const SecureBuffer& other) : SecureBuffer(other.data_, other.size_)
{}

SecureBuffer::SecureBuffer(SecureBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0))
{}

SecureBuffer& SecureBuffer::operator=(const SecureBuffer& other)
{
    if (this != &other)
        assign(other.data_, other.size_);
    return *this;
}

SecureBuffer& SecureBuffer::operator=(SecureBuffer&& other) noexcept
{
    if (this != &other) {
        // Our own block is wiped and freed before the other's is taken, so no secret is leaked by
        // the overwrite.
        clear();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

SecureBuffer::~SecureBuffer()
{
    clear();
}

void SecureBuffer::reallocate(std::size_t capacity)
{
    // A throwing new leaves the buffer untouched, because the old block is released only after the
    // copy.
    auto* fresh = static_cast<uint8_t*>(::operator new(capacity));
    lockPages(fresh, capacity);
    if (size_)
        std::memcpy(fresh, data_, size_);
    releaseBlock(data_, capacity_);
    data_ = fresh;
    capacity_ = capacity;
}

void SecureBuffer::reserve(std::size_t capacity)
{
    if (capacity > capacity_)
        reallocate(capacity);
}

void SecureBuffer::resize(std::size_t size)
{
    if (size > capacity_)
        reallocate(std::max(size, capacity_ + capacity_ / 2));
    if (size > size_)
        std::memset(data_ + size_, 0, size - size_);
    else
        SecureWipe(data_ + size, size_ - size);
    size_ = size;
}

bool SecureBuffer::owns(const void* p) const noexcept
{
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    const auto begin = reinterpret_cast<std::uintptr_t>(data_);
    // Tested against capacity, not size, so a pointer into spare room also counts as ours.
    return data_ && a >= begin && a < begin + capacity_;
}

void SecureBuffer::assign(const void* data, std::size_t size)
{
    if (owns(data)) {
        // A part of our own bytes: move them to the front before cutting.
        std::memmove(data_, data, size);
        resize(size);
        return;
    }
    // Wipes the old contents but keeps the block, so append reuses it.
    resize(0);
    append(data, size);
}

void SecureBuffer::append(const void* data, std::size_t size)
{
    if (!size)
        return;
    const std::size_t old = size_;
    if (owns(data)) {
        // Growing may move our block, so remember where the bytes were.
        const std::size_t offset = static_cast<const uint8_t*>(data) - data_;
        resize(old + size);
        std::memmove(data_ + old, data_ + offset, size);
        return;
    }
    resize(old + size);
    std::memcpy(data_ + old, data, size);
}

void SecureBuffer::clear() noexcept
{
    releaseBlock(data_, capacity_);
    data_ = nullptr;
    size_ = capacity_ = 0;
}

void SecureBuffer::wipe() noexcept
{
    SecureWipe(data_, size_);
}

} // namespace morvel
