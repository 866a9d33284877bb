#include "htmlview/base/link_helpers.h"

#include "components/base/string_utils.h"
#include "crypto/ascii_case.h"

namespace morvel::htmlview {

namespace {

// Only the text side is lowered before comparing, so `what` must already be lower case. Returns
// the first match position, or npos.
size_t FindNoCase(const std::string& text, const std::string& what)
{
    if (what.size() > text.size())
        return std::string::npos;
    for (size_t i = 0; i + what.size() <= text.size(); ++i) {
        size_t j = 0;
        while (j < what.size() && AsciiLower(text[i + j]) == what[j])
            ++j;
        if (j == what.size())
            return i;
    }
    return std::string::npos;
}

} // namespace

std::string UrlToDosName(const std::string& url)
{
    std::string name = url;
    // The scan starts at index 1, so a leading '%' is kept. The next search starts after the
    // decoded byte, so a decoded '%' is not read again: "a%41%42" gives "aA%42", then "aAB".
    for (size_t pos = name.find('%', 1); pos != std::string::npos; pos = name.find('%', pos + 1)) {
        // A '%' with fewer than two characters after it ends decoding. For "a%4" the '%' is at 1,
        // and 1 + 2 >= 3, so the loop stops.
        if (pos + 2 >= name.size())
            break;
        const int high = HexDigitValue(name[pos + 1]);
        const int low = HexDigitValue(name[pos + 2]);
        if (high < 0 || low < 0)
            break;
        name.replace(pos, 3, 1, char(high * 16 + low));
    }
    if (name.find('/') != std::string::npos) {
        const size_t scheme = FindNoCase(name, "file://");
        if (scheme != std::string::npos)
            name.erase(scheme, 7);
    }
    return name;
}

std::string AddServerRoot(const std::string& name, const std::string& serverRoot)
{
    if (!name.empty() && name.front() == '/')
        return serverRoot + name;
    return name;
}

} // namespace morvel::htmlview
