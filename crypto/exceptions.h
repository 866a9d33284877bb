#pragma once
// The library's exceptions. Each carries ErrorCode: the code OR the area of
// its class, so that one handler can tell the source by the high word. The
// message comes from the class's table; a code outside it gives the generic
// message.

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace morvel {

// One argument of a message: a number or a text.
class TFormatArg {
public:
    template <class I>
    requires std::is_integral_v<I> TFormatArg(I value) : isNumber_(true), number_(static_cast<int64_t>(value)) {}
    TFormatArg(std::string_view text) : text_(text) {}
    TFormatArg(const char* text) : text_(text ? text : "") {}
    TFormatArg(const std::string& text) : text_(text) {}

    bool IsNumber() const noexcept { return isNumber_; }
    int64_t Number() const noexcept { return number_; }
    const std::string& Text() const noexcept { return text_; }

private:
    bool isNumber_ = false;
    int64_t number_ = 0;
    std::string text_;
};

// Formats a message: %s, %d, %u, %x (upper-case hex), an optional argument
// index "%1:s", '-' for left alignment, a width and a precision ("%0.8x"
// pads with zeros to eight digits); "%%" is a percent sign. A missing
// argument formats as nothing.
std::string FormatText(std::string_view format, std::span<const TFormatArg> args);

inline constexpr uint32_t kProtectionArea = 0x10000;
inline constexpr uint32_t kStringFormatArea = 0x20000;
inline constexpr uint32_t kCipherArea = 0x30000;
inline constexpr uint32_t kRandomArea = 0x50000;
inline constexpr uint32_t kOTPArea = 0x10000;

class ECryptException : public std::exception {
public:
    // Generic message only.
    explicit ECryptException(uint32_t code, std::initializer_list<TFormatArg> args = {});

    uint32_t ErrorCode() const noexcept { return errorCode_; }
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }
    virtual const char* ClassName() const noexcept { return "ECryptException"; }

protected:
    struct TErrorClass {
        const char* Name;
        uint32_t Area;
        std::span<const std::string_view> Messages; // code 1 first
    };
    ECryptException(const TErrorClass& errorClass, uint32_t code, std::initializer_list<TFormatArg> args);

private:
    uint32_t errorCode_ = 0;
    std::string message_;
};

// The protected constructor serves descendants that keep the area (and so
// the handlers of the class) but have messages of their own.
#define MORVEL_DECLARE_CRYPT_EXCEPTION(Name, Parent)                                                                   \
    class Name : public Parent {                                                                                       \
    public:                                                                                                            \
        explicit Name(uint32_t code, std::initializer_list<TFormatArg> args = {});                                     \
        const char* ClassName() const noexcept override { return #Name; }                                              \
                                                                                                                       \
    protected:                                                                                                         \
        Name(const TErrorClass& errorClass, uint32_t code, std::initializer_list<TFormatArg> args)                     \
            : Parent(errorClass, code, args)                                                                           \
        {}                                                                                                             \
    }

MORVEL_DECLARE_CRYPT_EXCEPTION(EProtection, ECryptException);   // area 0x10000, codes 1-11
MORVEL_DECLARE_CRYPT_EXCEPTION(EStringFormat, ECryptException); // area 0x20000, codes 1-4
MORVEL_DECLARE_CRYPT_EXCEPTION(ECipher, ECryptException);       // area 0x30000, codes 1-5
MORVEL_DECLARE_CRYPT_EXCEPTION(ERandom, ECryptException);       // area 0x50000, codes 1-5
MORVEL_DECLARE_CRYPT_EXCEPTION(EOTP, ECryptException);          // area 0x10000, codes 1-4

#undef MORVEL_DECLARE_CRYPT_EXCEPTION

// Codes that the library raises, by name.
inline constexpr uint32_t kErrCircularProtection = 1;   // EProtection
inline constexpr uint32_t kErrIdentityCollision = 2;    // EProtection
inline constexpr uint32_t kErrCipherNotInitialized = 3; // ECipher

} // namespace morvel
