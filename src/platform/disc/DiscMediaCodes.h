#pragma once

namespace platform {

// The burner's disc type code (0 to 13) of an MMC profile number as libburn
// reports it. Media the burner has no name for (Blu-ray, libburn's stdio
// files, no medium) are 0, "unknown".
int discTypeOfProfile(int profile);

// The burner's disc status of a libburn medium status: 0 blank,
// 1 appendable, 2 closed, 3 anything that cannot be written now (no medium,
// not ready, unsuitable).
int discStatusOfBurnStatus(int burnStatus);

} // namespace platform
