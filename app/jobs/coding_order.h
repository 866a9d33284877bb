#pragma once
// A job whose output replaces one of its own sources (a.bmp to a.cmp beside
// a plain a.cmp) must code that source first, so its bytes are in its own
// output before its name is taken.

#include "crypto/file_identity.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace morvel {

struct TCodingStep {
    std::optional<TFileIdentity> Source;   // as listed
    std::optional<TFileIdentity> Replaces; // the existing target it may replace
};

// For each step, the step whose source it replaces, if any.
std::vector<std::optional<std::size_t>> ReplacedSources(const std::vector<TCodingStep>& steps);

// The order to code steps in, given what each replaces (ReplacedSources):
// each step after the step whose source it replaces, otherwise as listed.
// Steps caught in a ring (hard links can make one) come last: the step
// whose source one of them replaces is then not yet coded, and the job keeps
// that source.
std::vector<std::size_t> CodingOrder(const std::vector<std::optional<std::size_t>>& replaced);

} // namespace morvel
