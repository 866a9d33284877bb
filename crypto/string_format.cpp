/*
 * Keeps the process-wide list of string format classes and converts between data and text through
 * it. Registration enters classes into the list under its mutex, then into the registry outside
 * the lock, and then installs the encode and decode hooks. Look-ups first make sure the library's
 * start-up registration has run. EncodeToFormat and DecodeFromFormat handle the none, empty and
 * copy cases themselves. Any other number goes to the format class found for it, after that class
 * has checked the input.
 */
#include "crypto/string_format.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "crypto/exceptions.h"
#include "crypto/protection.h"
#include "crypto/registry.h"

namespace morvel {

namespace {

// The format list. It is filled by the library's start-up registration,
// which the registry runs on its first use; no lock of the registry is ever
// taken while this one is held.
struct TFormatList {
    std::mutex Mutex;
    std::vector<TStringFormatClass> Classes;
};

TFormatList& FormatList()
{
    // A function-local static is built once, thread-safely, on its first use.
    static TFormatList list;
    return list;
}

void EnsureLibraryRegistered()
{
    // Any look-up in the registry runs the start-up registration once.
    static const bool registered = (FindClassByIdentity(0), true);
    (void)registered;
}

std::string EncodeHook(std::string_view data, int32_t number)
{
    return EncodeToFormat(data, number);
}

std::string DecodeHook(std::string_view text, int32_t number)
{
    return DecodeFromFormat(text, number);
}

TStringFormatClass FormatOrThrow(int32_t number)
{
    TStringFormatClass cls = FindStringFormat(number);
    if (!cls)
        throw EStringFormat(1, {number});
    return cls;
}

std::string_view RawView(const void* data, int64_t length)
{
    const auto* p = static_cast<const char*>(data);
    // A negative length means a zero-terminated string, which strlen measures.
    if (length < 0)
        return std::string_view(p, std::strlen(p));
    return std::string_view(p, size_t(length));
}

} // namespace

bool TStringFormat::IsFormatNumber(TStringFormatClass self, int32_t number)
{
    // Compares with the number reported through self. A descendant that changes only FormatNumber,
    // such as HEXL with 0x1017, therefore answers to its own number.
    return number == self->FormatNumber();
}

std::string TStringFormat::TextToData(TStringFormatClass, std::string_view text)
{
    return std::string(text);
}

std::string TStringFormat::DataToText(TStringFormatClass, std::string_view data)
{
    return std::string(data);
}

std::string TStringFormat::DisplayName(TStringFormatClass)
{
    return "copy Input to Output";
}

int32_t TStringFormat::FormatNumber(TStringFormatClass)
{
    return fmtCopy;
}

bool TStringFormat::IsValidInput(TStringFormatClass, std::string_view, bool)
{
    return true;
}

std::string_view TStringFormat::CharTable(TStringFormatClass)
{
    return {};
}

TStringFormatClass AsStringFormatClass(TCryptClass cls)
{
    if (!ClassInheritsFrom(cls, TStringFormat::StaticClass()))
        return nullptr;
    return static_cast<TStringFormatClass>(cls);
}

void RegisterStringFormats(std::initializer_list<TStringFormatClass> classes)
{
    std::vector<TStringFormatClass> entered;
    {
        TFormatList& list = FormatList();
        std::lock_guard lock(list.Mutex);
        for (TStringFormatClass cls : classes) {
            // Classes with the number -1 never enter the list, because -1 stands for the default.
            if (!cls || cls->FormatNumber() == -1)
                continue;
            const int32_t number = cls->FormatNumber();
            const auto same = std::find_if(list.Classes.begin(), list.Classes.end(), [&](TStringFormatClass listed) {
                // Replacement needs a match both ways: the new class answers to the listed number,
                // and the listed class answers to the new number. A one-sided match appends
                // instead.
                return listed->IsFormatNumber(number) && cls->IsFormatNumber(listed->FormatNumber());
            });
            if (same != list.Classes.end())
                *same = cls;
            else
                list.Classes.push_back(cls);
            entered.push_back(cls);
        }
    }
    // Registry entries are made after the list lock is released, which keeps the rule that no
    // registry lock is taken while this one is held.
    for (TStringFormatClass cls : entered)
        RegisterClassEntry(cls, ShortClassName(cls), cls->DisplayName());
    InstallStringFormatHooks(&EncodeHook, &DecodeHook);
}

TStringFormatClass FindStringFormat(int32_t number)
{
    // Called before the lock is taken, because the start-up registration it may trigger calls
    // RegisterStringFormats, which locks the same mutex.
    EnsureLibraryRegistered();
    // -1 becomes kDefaultStringFormat (MIME64), and the first listed class that answers wins.
    if (number == fmtDefault)
        number = kDefaultStringFormat;
    TFormatList& list = FormatList();
    std::lock_guard lock(list.Mutex);
    for (TStringFormatClass cls : list.Classes)
        if (cls->IsFormatNumber(number))
            return cls;
    return nullptr;
}

std::string EncodeToFormat(std::string_view data, int32_t number)
{
    // These checks come before the look-up, so empty input or number 0 never throws, even for an
    // unknown number. The copy format needs no listed class.
    if (number == fmtNone || data.empty())
        return {};
    if (number == fmtCopy)
        return std::string(data);
    TStringFormatClass cls = FormatOrThrow(number);
    // Data the format cannot hold gives code 3 here, and unreadable text gives code 2 when
    // decoding. Both carry the format's display name.
    if (!cls->IsValidInput(data, false))
        throw EStringFormat(3, {cls->DisplayName()});
    return cls->DataToText(data);
}

std::string DecodeFromFormat(std::string_view text, int32_t number)
{
    if (number == fmtNone || text.empty())
        return {};
    if (number == fmtCopy)
        return std::string(text);
    TStringFormatClass cls = FormatOrThrow(number);
    if (!cls->IsValidInput(text, true))
        throw EStringFormat(2, {cls->DisplayName()});
    return cls->TextToData(text);
}

std::string EncodeToFormat(const void* data, int64_t length, int32_t number)
{
    // A null pointer gives an empty result without the length being read.
    if (!data || number == fmtNone)
        return {};
    return EncodeToFormat(RawView(data, length), number);
}

std::string DecodeFromFormat(const void* text, int64_t length, int32_t number)
{
    if (!text || number == fmtNone)
        return {};
    return DecodeFromFormat(RawView(text, length), number);
}

} // namespace morvel
