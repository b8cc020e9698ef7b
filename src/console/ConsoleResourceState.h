#pragma once

#include "widgets/CManageDllResourceState.h"

namespace console {

// Makes the console library's resources current on the calling thread while
// one of its dialogs is built: the given module, or the console library's
// when none is given. The guard puts back the module it found; guards end
// in the reverse order of their making.
class CManageDllResourceState : public ::CManageDllResourceState {
public:
    explicit CManageDllResourceState(HINSTANCE module = nullptr);
};

} // namespace console
