// Exceptions of the viewer's image code. Loaders catch them all; they never
// reach the document.
#pragma once

#include <stdexcept>
#include <string>

namespace morvel::htmlview {

class EInvalidGraphic : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EInvalidGraphicOperation : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EOutOfMemory : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Errors of the viewer's colour reduction.
class GIFException : public EInvalidGraphic {
public:
    using EInvalidGraphic::EInvalidGraphic;
};

} // namespace morvel::htmlview
