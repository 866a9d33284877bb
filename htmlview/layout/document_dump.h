// The document model as indented text, one object a line: what the parser
// built, for tests and for the morvel-html driver.
#pragma once

#include <string>

namespace morvel::htmlview {

class TSectionList;

// Section kinds, their text (bytes outside printable ASCII as \xNN), font
// runs, images, controls, tables with rows and cells, and image maps.
std::string DumpDocument(const TSectionList& document);

} // namespace morvel::htmlview
