#pragma once

#include <QString>
#include <QStringDecoder>

#include <memory>
#include <string_view>

namespace morvel {

// The code page through which an RTF document's 8-bit text (\'hh escapes
// and plain bytes) becomes characters. 1252 goes through our own table;
// another page goes through Qt's converters when they know it, else 1252.
class RtfCodePage {
public:
    static constexpr int kWindows1252 = 1252;

    void Select(int codePage);
    int Number() const { return number_; }

    // Bytes of one run; a double-byte page needs lead and trail byte in the
    // same run.
    QString Decode(std::string_view bytes);

private:
    int number_ = kWindows1252;
    std::unique_ptr<QStringDecoder> decoder_;
};

} // namespace morvel
