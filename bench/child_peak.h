// Peak memory of work run in a child process of its own: the kernel reports
// the child's peak resident size when it ends, untouched by what the
// benchmark process itself has held before.
#pragma once

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace morvel::bench {

// The peak resident size of a child that runs Work, in megabytes; -1 when
// the child failed (Work threw).
inline double PeakMegabytes(const std::function<void()>& work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            work();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The peak as the counter "peak_MB".
inline void ReportPeak(benchmark::State& state, double megabytes)
{
    if (megabytes < 0)
        state.SkipWithError("the child failed");
    state.counters["peak_MB"] = megabytes;
}

} // namespace morvel::bench
