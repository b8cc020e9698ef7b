#pragma once

#include "widgets/CManageDllResourceState.h"

namespace studyreview {

// Makes the review library's resources current on the calling thread while
// the guard lives: the given module, or the review library's when none is
// given. The guard puts back the module it found.
class CManageDllResourceState : public ::CManageDllResourceState {
public:
    explicit CManageDllResourceState(HINSTANCE module = nullptr);
};

} // namespace studyreview
