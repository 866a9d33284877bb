#pragma once
// The program is 8-bit: passwords and file contents are bytes in the Western
// Windows code page 1252, so that keys match files made on the system the
// program came from. Our own table, independent of the locale.

#include <QString>

#include <string>
#include <string_view>

namespace morvel {

// Characters without a byte in the code page become '?'.
std::string ToWindows1252(const QString& text);
QString FromWindows1252(std::string_view bytes);

} // namespace morvel
