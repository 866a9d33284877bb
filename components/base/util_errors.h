#pragma once

#include <stdexcept>
#include <string>

namespace morvel {

// Errors of the file, path and system routines. Each carries the message the
// user sees; EOSError also keeps the errno value it came from.
class EJclError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EJclFileUtilsError : public EJclError {
public:
    using EJclError::EJclError;
};

class EOSError : public std::runtime_error {
public:
    EOSError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const noexcept { return code_; }

private:
    int code_;
};

// A file that could not be opened; the file is left as it was.
class EFOpenError : public EOSError {
public:
    using EOSError::EOSError;
};

// A write or flush failed part way.
class EWriteError : public EOSError {
public:
    using EOSError::EOSError;
};

} // namespace morvel
