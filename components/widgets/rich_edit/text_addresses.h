#pragma once
// Web, mail, news and file addresses in a line of text, as the text panes
// show them as links.

#include <QString>
#include <QStringView>

#include <vector>

namespace morvel {

struct TTextAddress {
    qsizetype Start;
    qsizetype Length;
};

// In the order they stand; trailing punctuation ends a sentence, not the
// address, and is left out.
std::vector<TTextAddress> FindTextAddresses(QStringView line);

} // namespace morvel
