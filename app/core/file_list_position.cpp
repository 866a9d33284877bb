/*
 * Finds Current in the list and derives the "n/count" text and its wrapping neighbours.
 */
#include "app/core/file_list_position.h"

#include <algorithm>

namespace morvel {

TListPosition ListPosition(const std::vector<std::string>& list, const std::string& current)
{
    TListPosition position;
    const auto found = std::find(list.begin(), list.end(), current);
    if (found == list.end())
        return position;
    const std::size_t count = list.size();
    const std::size_t index = static_cast<std::size_t>(found - list.begin());
    position.text = std::to_string(index + 1) + "/" + std::to_string(count);
    if (count > 1) {
        // Index 0 of three files gives "1/3", previous list[2] and next list[1]; a single file
        // leaves both empty.
        position.previous = list[(index + count - 1) % count];
        position.next = list[(index + 1) % count];
    }
    return position;
}

} // namespace morvel
