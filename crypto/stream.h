#pragma once
// Byte streams with 64-bit sizes and positions: the abstract TStream, a
// memory stream whose storage wipes itself, and a POSIX file stream. Stream
// failures are EStreamError (not ECryptException): they come from the
// system, not from the library, and carry the system's error text.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "crypto/secure_buffer.h"

namespace morvel {

class EStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A file could not be opened or created.
class EFileOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
// ReadBuffer got fewer bytes than asked for, or the system refused a read.
class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
// WriteBuffer wrote fewer bytes than asked for, or the system refused a
// write, a resize or a close.
class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

enum class TSeekOrigin { Beginning, Current, End };

class TStream {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
    virtual ~TStream();

    // Up to Count bytes; returns how many were read (0 at the end).
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    // Returns how many bytes were written.
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // Returns the new position.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual int64_t Size();
    // Cuts or extends (with zeros) the stream; the position is kept unless it
    // lies past the new end, where it moves to the end.
    virtual void SetSize(int64_t size) = 0;

    int64_t Position() { return Seek(0, TSeekOrigin::Current); }
    void SetPosition(int64_t position) { Seek(position, TSeekOrigin::Beginning); }

    // Exactly Count bytes or EReadError / EWriteError.
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::string_view bytes);

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return static_cast<int64_t>(data_.size()); }
    void SetSize(int64_t size) override;

    uint8_t* Memory() noexcept { return data_.data(); }
    const uint8_t* Memory() const noexcept { return data_.data(); }
    std::string_view View() const noexcept { return data_.view(); }
    // Wipes and empties the stream.
    void Clear() noexcept;
    // Hands the bytes over; the stream is empty afterwards.
    SecureBuffer Release() noexcept;

private:
    SecureBuffer data_;
    int64_t position_ = 0;
};

enum class TFileMode {
    OpenRead,      // existing file, read only
    OpenReadWrite, // existing file, read and write
    Create,        // created or truncated to 0, read and write
    CreateNew,     // created, failing when the name exists, read and write
};

class TFileStream : public TStream {
public:
    // Throws EFileOpenError with the name and the system's reason.
    TFileStream(std::string fileName, TFileMode mode);
    // Takes over Fd, a file opened for reading as FileName (a negative Fd
    // throws EFileOpenError with errno's reason).
    TFileStream(int fd, std::string fileName);
    ~TFileStream() override; // closes; errors are lost here, call Close to see them

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override;
    void SetSize(int64_t size) override;

    // Forces written data to the disk (fsync).
    void Flush();
    // Closes the file, reporting a failure as EWriteError; later calls do nothing.
    void Close();

    const std::string& FileName() const noexcept { return fileName_; }
    int Handle() const noexcept { return fd_; }

private:
    [[noreturn]] void Fail(const char* what, int error) const;

    std::string fileName_;
    int fd_ = -1;
};

// A descriptor the caller opened and closes, as a stream: for files that are
// never opened again by name while they are written.
class TDescriptorStream : public TStream {
public:
    TDescriptorStream(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t size) override;

private:
    [[noreturn]] void Fail(const char* verb, int error) const;

    int fd_;
    std::string name_;
};

} // namespace morvel
