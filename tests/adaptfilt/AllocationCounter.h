#pragma once

namespace asrtest {

// Counts the calls of the global operator new while an object lives (one at
// a time); the replacement operators live in AllocationCounter.cpp.
class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;
    long count() const;
};

}  // namespace asrtest
