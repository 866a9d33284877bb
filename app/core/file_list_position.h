#pragma once
// Where the file shown stands in its folder's file list: the text of the
// position panel and the files the previous and next labels name.

#include <string>
#include <vector>

namespace morvel {

struct TListPosition {
    // Counted from 1; "3/10". Empty when the file is not in the list, as after
    // a start before the list is filled.
    std::string text;
    // The files Previous and Next show, around the ends of the list as they
    // step. Empty when the file is not in the list or is all of it.
    std::string previous;
    std::string next;
};

TListPosition ListPosition(const std::vector<std::string>& list, const std::string& current);

} // namespace morvel
