#pragma once
// Byte container for secrets (keys, digests, plain text in memory): every
// storage it gives up is wiped with explicit_bzero first, including the old
// block when it grows. std::string is not used for secrets because its
// inline small-string buffer never passes through an allocator.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace morvel {

// explicit_bzero: a zero fill the compiler may not drop.
void SecureWipe(void* data, std::size_t size) noexcept;

class SecureBuffer {
public:
    SecureBuffer() noexcept = default;
    explicit SecureBuffer(std::size_t size); // zero-filled
    SecureBuffer(const void* data, std::size_t size);
    explicit SecureBuffer(std::string_view bytes);
    SecureBuffer(const SecureBuffer& other);
    SecureBuffer(SecureBuffer&& other) noexcept;
    SecureBuffer& operator=(const SecureBuffer& other);
    SecureBuffer& operator=(SecureBuffer&& other) noexcept;
    ~SecureBuffer();

    uint8_t* data() noexcept { return data_; }
    const uint8_t* data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }
    std::size_t capacity() const noexcept { return capacity_; }
    bool empty() const noexcept { return size_ == 0; }
    uint8_t& operator[](std::size_t i) noexcept { return data_[i]; }
    const uint8_t& operator[](std::size_t i) const noexcept { return data_[i]; }
    uint8_t* begin() noexcept { return data_; }
    uint8_t* end() noexcept { return data_ + size_; }
    const uint8_t* begin() const noexcept { return data_; }
    const uint8_t* end() const noexcept { return data_ + size_; }
    std::string_view view() const noexcept { return {reinterpret_cast<const char*>(data_), size_}; }

    // New bytes are zero; bytes cut off are wiped.
    void resize(std::size_t size);
    void reserve(std::size_t capacity);
    void assign(const void* data, std::size_t size);
    void append(const void* data, std::size_t size);
    // Wipes the contents and empties the buffer; the storage is released.
    void clear() noexcept;
    // Zero-fills the contents, keeping the size.
    void wipe() noexcept;

    friend bool operator==(const SecureBuffer& a, const SecureBuffer& b) noexcept { return a.view() == b.view(); }

private:
    void reallocate(std::size_t capacity);
    bool owns(const void* p) const noexcept;

    uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace morvel
