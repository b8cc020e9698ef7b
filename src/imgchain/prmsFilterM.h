/*
 * Wraps a single integer in a value type with the same copying and equality as its sibling
 * records.
 */
#pragma once

#include <cstdint>

// The M-mode filter setting.
class prmsFilterM {
public:
    prmsFilterM() = default;
    prmsFilterM(const prmsFilterM&) = default;
    prmsFilterM& operator=(const prmsFilterM&) = default;

    bool operator==(const prmsFilterM&) const = default;

    std::int32_t m_accumulator = 0;
};
