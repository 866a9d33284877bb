#pragma once
// Splits independent rows over the processor's cores. Each row is computed
// alone with integer arithmetic, so the split never changes a result.

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

namespace morvel {

// Calls body(first, last) over [0, count) in contiguous slices; small jobs
// (below roughly a million operations per thread) stay on the caller's
// thread, where starting threads would cost more than it saves.
template <class Body>
void ParallelRows(int count, int64_t operationsPerRow, Body&& body)
{
    constexpr int64_t kOperationsPerThread = 1 << 20;
    const int64_t total = int64_t(count) * std::max<int64_t>(operationsPerRow, 1);
    const int64_t byWork = total / kOperationsPerThread;
    const int threads = int(std::min<int64_t>(
        {int64_t(std::max(1u, std::thread::hardware_concurrency())), int64_t(count), std::max<int64_t>(byWork, 1)}));
    if (threads <= 1) {
        if (count > 0)
            body(0, count);
        return;
    }
    std::vector<std::thread> workers;
    workers.reserve(threads - 1);
    const int slice = (count + threads - 1) / threads;
    int first = slice;
    try {
        for (; first < count; first += slice)
            workers.emplace_back([&body, first, last = std::min(count, first + slice)] { body(first, last); });
    } catch (const std::system_error&) {
        // No more threads to be had: the caller's thread does the rest.
        body(first, count);
    }
    body(0, std::min(count, slice));
    for (std::thread& worker : workers)
        worker.join();
}

} // namespace morvel
