/*
 * Bundles integer settings and one rectangle into a value that is copied and compared as a whole,
 * without interpreting or checking them.
 */
#pragma once

#include "sysutil/URect.h"

#include <cstdint>

// Settings of the elastography library; the chain only carries them.
class prmsFilterElasto {
public:
    prmsFilterElasto() = default;
    prmsFilterElasto(const prmsFilterElasto&) = default;
    prmsFilterElasto& operator=(const prmsFilterElasto&) = default;

    // The rectangle takes part through the equality of URect, so two sets with the same integers
    // but a different m_roi are unequal.
    bool operator==(const prmsFilterElasto&) const = default;

    std::int32_t m_persistence = 0;
    std::int32_t m_estimator = 0;
    std::int32_t m_neighbours = 0;
    std::int32_t m_search = 0;
    std::int32_t m_display = 0;
    std::int32_t m_searchRecovery = 0;
    std::int32_t m_opacity = 0;
    std::int32_t m_threshold1 = 0;
    std::int32_t m_threshold2 = 0;
    std::int32_t m_rfDecimation = 0;
    std::int32_t m_windowSize = 0;
    std::int32_t m_medianWindowSize = 0;
    std::int32_t m_temporalWindowSize = 0;
    std::int32_t m_flashSuppression = 0;
    std::int32_t m_priorityMethod = 0;
    std::int32_t m_recoverySearchThreshold = 0;
    std::int32_t m_dynRange = 0;
    std::int32_t m_qualityThreshold = 0;
    // Lines across, RF samples down.
    URect m_roi;
};
