#pragma once

#include <cstdint>

#include "reader/scan.h"

namespace tl::test {

// Takes the progress of a scan and forgets it.
class NoProgress final : public reader::ProgressSink {
public:
    void begin() override {}
    void advance() override {}
};

// Counts the progress of a scan, and notes an advance told before begin.
class CountingSink : public reader::ProgressSink {
public:
    int begins = 0;
    std::uint64_t advances = 0;
    bool advancedBeforeBegin = false;

    void begin() override { ++begins; }
    void advance() override
    {
        advancedBeforeBegin = advancedBeforeBegin || begins == 0;
        ++advances;
    }
};

} // namespace tl::test
