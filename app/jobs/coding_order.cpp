#include "app/jobs/coding_order.h"

namespace morvel {

std::optional<std::size_t> ReplacedSource(const std::vector<TCodingStep>& steps, std::size_t step)
{
    if (!steps[step].Replaces)
        return std::nullopt;
    for (std::size_t other = 0; other < steps.size(); ++other)
        if (other != step && SameInode(steps[other].Source, steps[step].Replaces))
            return other;
    return std::nullopt;
}

std::vector<std::size_t> CodingOrder(const std::vector<TCodingStep>& steps)
{
    std::vector<std::optional<std::size_t>> waitsFor(steps.size());
    for (std::size_t step = 0; step < steps.size(); ++step)
        waitsFor[step] = ReplacedSource(steps, step);

    std::vector<std::size_t> order;
    std::vector<bool> done(steps.size(), false);
    // Chains are short (a.bmp, a.cmp, a.cmp_mv): passes until none moves.
    for (bool moved = true; moved;) {
        moved = false;
        for (std::size_t step = 0; step < steps.size(); ++step) {
            if (done[step] || (waitsFor[step] && !done[*waitsFor[step]]))
                continue;
            done[step] = true;
            order.push_back(step);
            moved = true;
        }
    }
    for (std::size_t step = 0; step < steps.size(); ++step)
        if (!done[step])
            order.push_back(step);
    return order;
}

} // namespace morvel
