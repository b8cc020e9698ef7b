#pragma once

#include <cstdint>

// The kinds of strategies named in strategies.xml; -1 is none or unknown.
enum StrategyType : int32_t {
    StrategyTypeNone = -1,
    StrategyTypeCount = 20,
};
