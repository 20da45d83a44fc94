#pragma once

#include <atomic>

// Counts unique across threads, taken by the hundred thousand in a score
// read or a re-barring: each thread takes its counts from the shared counter
// in runs, so that a count costs no locked instruction. A count is never 0
// and never goes back on one thread; only the order across threads is not
// shared. Each owner type has a counter of its own.
template <class Owner>
class BcUniqueCounts
{
public:
    static unsigned long long next()
    {
        constexpr unsigned long long runLength = 4096;
        thread_local unsigned long long nextCount = 0;
        thread_local unsigned long long runEnd = 0;
        if (nextCount == runEnd) {
            nextCount = taken.fetch_add(runLength, std::memory_order_relaxed) + 1;
            runEnd = nextCount + runLength;
        }
        return nextCount++;
    }

private:
    static inline std::atomic<unsigned long long> taken{0};
};
