/*
 * ReplacedSources matches each step's target against all listed sources by device and inode.
 * CodingOrder turns those matches into an order where a step follows the step whose source it
 * replaces.
 */
#include "app/jobs/coding_order.h"

#include <map>
#include <utility>

namespace morvel {

std::vector<std::optional<std::size_t>> ReplacedSources(const std::vector<TCodingStep>& steps)
{
    // A folder job may replace thousands of files: sources are looked up by
    // inode, not compared pairwise.
    std::map<std::pair<dev_t, ino_t>, std::size_t> sources;
    for (std::size_t step = 0; step < steps.size(); ++step)
        if (const auto& source = steps[step].Source)
            sources.emplace(std::pair(source->Device, source->Inode), step);
    std::vector<std::optional<std::size_t>> replaced(steps.size());
    for (std::size_t step = 0; step < steps.size(); ++step) {
        const auto& target = steps[step].Replaces;
        if (!target)
            continue;
        // A step whose target is its own source is not treated as replacing.
        if (const auto found = sources.find({target->Device, target->Inode});
            found != sources.end() && found->second != step)
            replaced[step] = found->second;
    }
    return replaced;
}

std::vector<std::size_t> CodingOrder(const std::vector<std::optional<std::size_t>>& replaced)
{
    std::vector<std::size_t> order;
    std::vector<bool> done(replaced.size(), false);
    // Chains are short (a.bmp, a.cmp, a.cmp_mv): passes until none moves.
    for (bool moved = true; moved;) {
        moved = false;
        for (std::size_t step = 0; step < replaced.size(); ++step) {
            if (done[step] || (replaced[step] && !done[*replaced[step]]))
                continue;
            done[step] = true;
            order.push_back(step);
            moved = true;
        }
    }
    // Only rings remain, as in {1, 0} where neither can go first: they are appended in listed
    // order.
    for (std::size_t step = 0; step < replaced.size(); ++step)
        if (!done[step])
            order.push_back(step);
    return order;
}

} // namespace morvel
