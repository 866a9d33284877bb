#pragma once
// Errors of the picture classes, as the graphics code raises them. The base
// stands for the class library's general exception; the others are its
// graphics and resource errors. Each carries the text the user sees.

#include <stdexcept>
#include <string>

namespace morvel {

class EGraphicError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A picture's data is not what its class can read or write.
class EInvalidGraphic : public EGraphicError {
public:
    using EGraphicError::EGraphicError;
};

// An operation on a picture that is not allowed in its state (such as a scan
// line outside the bitmap).
class EInvalidGraphicOperation : public EGraphicError {
public:
    using EGraphicError::EGraphicError;
};

class EOutOfResources : public EGraphicError {
public:
    using EGraphicError::EGraphicError;
};

class EOutOfMemory : public EGraphicError {
public:
    using EGraphicError::EGraphicError;
};

inline constexpr const char* kScanLineRangeText = "Scan line index out of range";

} // namespace morvel
