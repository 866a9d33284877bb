#include "app/core/plausible_kind.h"

#include "app/core/encrypted_names.h"
#include "app/core/pane_choice.h"
#include "components/base/file_utils.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace morvel {

namespace {

// Texts may hold a few stray control characters (a NUL, a form feed from a
// printer file); noise has one byte in ten among them.
constexpr std::size_t kControlPercent = 5;
constexpr std::size_t kControlAllowance = 2;
// One block of noise in ten thousand passes for a text this long.
constexpr std::size_t kProvingTextBytes = 512;
// "%PDF-" may follow some bytes of junk a writer put first.
constexpr std::size_t kPdfSearchBytes = 1024;

bool isStrayControl(std::uint32_t c)
{
    switch (c) {
    case '\b': // overstrike of formatted manual pages
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case 0x1A: // end of file of old editors
    case 0x1B: // terminal escapes of saved logs
        return false;
    default:
        return c < 0x20 || c == 0x7F;
    }
}

bool fewControls(std::size_t controls, std::size_t count)
{
    return controls <= std::max(kControlAllowance, count * kControlPercent / 100);
}

std::uint32_t byteAt(std::string_view head, std::size_t i)
{
    return static_cast<unsigned char>(head[i]);
}

std::uint32_t bytes16(std::string_view head, std::size_t i, bool bigEndian)
{
    return bigEndian ? byteAt(head, i) << 8 | byteAt(head, i + 1) : byteAt(head, i + 1) << 8 | byteAt(head, i);
}

// UTF-16 text: few control units and every surrogate paired (the head may
// cut one pair at its end).
bool looksLikeUtf16(std::string_view units, bool bigEndian)
{
    const std::size_t count = units.size() / 2;
    std::size_t controls = 0;
    std::size_t unpaired = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t unit = bytes16(units, 2 * i, bigEndian);
        if (unit >= 0xD800 && unit < 0xDC00) {
            if (i + 1 < count) {
                const std::uint32_t next = bytes16(units, 2 * i + 2, bigEndian);
                if (next >= 0xDC00 && next < 0xE000) {
                    ++i;
                    continue;
                }
                ++unpaired;
            }
        } else if (unit >= 0xDC00 && unit < 0xE000) {
            ++unpaired;
        } else if (isStrayControl(unit) || unit == 0xFFFE || unit == 0xFFFF) {
            ++controls;
        }
    }
    return unpaired == 0 && fewControls(controls, count);
}

// UTF-16 without a byte order mark: Latin text has a zero byte in every
// other place, which noise never has.
std::optional<bool> utf16WithoutMark(std::string_view head)
{
    const std::size_t pairs = head.size() / 2;
    if (pairs < 2)
        return std::nullopt;
    std::size_t zeroEven = 0;
    std::size_t zeroOdd = 0;
    for (std::size_t i = 0; i < 2 * pairs; ++i)
        (i % 2 == 0 ? zeroEven : zeroOdd) += head[i] == '\0' ? 1 : 0;
    if (zeroOdd * 2 >= pairs && zeroEven * 10 <= pairs)
        return false; // little-endian
    if (zeroEven * 2 >= pairs && zeroOdd * 10 <= pairs)
        return true;
    return std::nullopt;
}

bool looksLikeText(std::string_view head)
{
    if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF"))
        return looksLikeUtf16(head.substr(2), head[0] == '\xFE');
    if (const std::optional<bool> bigEndian = utf16WithoutMark(head))
        return looksLikeUtf16(head, *bigEndian);
    const auto controls = static_cast<std::size_t>(
        std::count_if(head.begin(), head.end(), [](char c) { return isStrayControl(static_cast<unsigned char>(c)); }));
    return fewControls(controls, head.size());
}

std::uint32_t littleEndian32(std::string_view head, std::size_t i)
{
    return byteAt(head, i) | byteAt(head, i + 1) << 8 | byteAt(head, i + 2) << 16 | byteAt(head, i + 3) << 24;
}

// Two letters alone would let one block of noise in 65536 pass: the size of
// the header that follows must be one that was ever written.
bool looksLikeBmp(std::string_view head)
{
    constexpr std::array<std::uint32_t, 8> kHeaderSizes{12, 16, 40, 52, 56, 64, 108, 124};
    return head.size() >= 18 && head.starts_with("BM") &&
           std::find(kHeaderSizes.begin(), kHeaderSizes.end(), littleEndian32(head, 14)) != kHeaderSizes.end();
}

// Any picture signature will do: the reader goes by the bytes when the name
// says another picture kind.
bool looksLikePicture(std::string_view head)
{
    return head.starts_with("\xFF\xD8\xFF") || head.starts_with("GIF87a") || head.starts_with("GIF89a") ||
           head.starts_with("\x89PNG\r\n\x1A\n") || looksLikeBmp(head);
}

} // namespace

std::optional<TPlainKind> PlainKindByName(std::string_view plainName)
{
    plainName = KindTellingName(plainName);
    if (const std::optional<TPaneKind> pane = PaneKindByName(plainName)) {
        switch (*pane) {
        case TPaneKind::Picture:
            return TPlainKind::Picture;
        case TPaneKind::Html:
            return TPlainKind::Page;
        case TPaneKind::Pdf:
            return TPlainKind::Pdf;
        case TPaneKind::Rtf:
            return TPlainKind::Rtf;
        case TPaneKind::Text:
            return TPlainKind::Text;
        case TPaneKind::None:
            break;
        }
    }
    // Pictures outside the extension table, stored under "_mv" names.
    const std::string ext = ExtractLowerFileExt(plainName);
    if (ext == ".png" || ext == ".jpeg" || ext == ".jpe")
        return TPlainKind::Picture;
    return std::nullopt;
}

std::string_view PlainKindText(TPlainKind kind)
{
    switch (kind) {
    case TPlainKind::Picture:
        return "picture";
    case TPlainKind::Page:
        return "page";
    case TPlainKind::Pdf:
        return "PDF";
    case TPlainKind::Rtf:
        return "rich text";
    case TPlainKind::Text:
        break;
    }
    return "text";
}

bool LooksLikeKind(TPlainKind kind, std::string_view head)
{
    if (head.empty())
        return true;
    head = head.substr(0, kPlausibleHeadBytes);
    switch (kind) {
    case TPlainKind::Picture:
        return looksLikePicture(head);
    case TPlainKind::Pdf:
        return head.substr(0, kPdfSearchBytes).find("%PDF-") != std::string_view::npos;
    case TPlainKind::Rtf:
        // A plain text saved under ".rtf" is shown as text: no sign of a
        // wrong password.
        return head.starts_with("{\\rtf") || looksLikeText(head);
    case TPlainKind::Page:
    case TPlainKind::Text:
        break;
    }
    return looksLikeText(head);
}

bool JudgesPassword(TPlainKind kind, std::string_view head)
{
    if (head.empty())
        return false;
    switch (kind) {
    case TPlainKind::Picture:
    case TPlainKind::Pdf:
        return true;
    case TPlainKind::Rtf:
        if (head.starts_with("{\\rtf"))
            return true;
        break;
    case TPlainKind::Page:
    case TPlainKind::Text:
        break;
    }
    return head.size() >= kProvingTextBytes;
}

bool ProvesPassword(TPlainKind kind, std::string_view head)
{
    return JudgesPassword(kind, head) && LooksLikeKind(kind, head);
}

std::string ImplausibleReason(std::string_view shown, std::string_view plainName, std::string_view head)
{
    const std::optional<TPlainKind> kind = PlainKindByName(plainName);
    if (!kind || LooksLikeKind(*kind, head))
        return {};
    return ExtractFileName(shown) + " does not decrypt to a " + std::string(PlainKindText(*kind)) +
           ": wrong password or algorithm?";
}

std::string DoubtReason(std::string_view plainName, std::string_view head)
{
    const std::optional<TPlainKind> kind = PlainKindByName(plainName);
    if (!kind || LooksLikeKind(*kind, head))
        return {};
    return "does not look like a " + std::string(PlainKindText(*kind)) + ": damaged, misnamed or of another password?";
}

} // namespace morvel
