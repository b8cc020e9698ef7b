#pragma once

#include "Strategy/Strategy.h"

#include <memory>

// Makes the strategy object of a kind.
class StrategyFactory {
public:
    StrategyFactory& operator=(const StrategyFactory&) { return *this; }

    // Null for a kind outside the table.
    static std::unique_ptr<Strategy> CreateType(StrategyType type);
};
