#pragma once
// File names are bytes on Linux; Qt shows them as text. The pair is exact
// for every name: valid UTF-8 is decoded as such, and each byte that is not
// part of valid UTF-8 becomes the lone surrogate U+DC80 + (byte - 0x80),
// shown as a replacement glyph and encoded back to that very byte.

#include <QString>

#include <string>

namespace morvel {

QString ToQtFileName(const std::string& name);
std::string FromQtFileName(const QString& name);

// Text that may hold such names as it leaves Qt's drawing (a window title
// goes to the window manager as UTF-8, where each escaped byte would become
// '?'): every lone surrogate becomes U+FFFD, the character Qt draws for it.
QString ShownFileNameText(const QString& text);

} // namespace morvel
