#pragma once
// A job reads its folders whole before it writes, but outputs written into
// what it reads would mix copies into the user's tree (and code them again
// the next time): such an output folder is refused before anything is
// written.

#include <string>
#include <vector>

namespace morvel {

// Empty when coding each of Selection into OutDir (folders mirrored under it,
// as a job does) writes nothing inside a selected folder; else the message
// naming the overlap. Links are followed: two spellings of one folder
// overlap.
std::string OutputOverlap(const std::vector<std::string>& selection, const std::string& outDir);

} // namespace morvel
