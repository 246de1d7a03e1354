#pragma once

#if defined(__linux__)

#include "WriterCheck.h"

#include <utility>

// Replaces the kernel's lease call for one test, and gives it back when the test ends.
class InjectedLeaseCall
{
public:
    explicit InjectedLeaseCall(corvane::SetLeaseCall call)
    {
        corvane::setLeaseCallForTesting(std::move(call));
    }
    ~InjectedLeaseCall() { corvane::setLeaseCallForTesting({}); }
    InjectedLeaseCall(const InjectedLeaseCall&) = delete;
    InjectedLeaseCall& operator=(const InjectedLeaseCall&) = delete;
};

#endif
