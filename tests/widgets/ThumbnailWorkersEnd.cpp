#include "widgets/ThumbnailWorkers.h"

#include <gtest/gtest.h>

namespace {

// The test programs keep their Qt application until the process ends, so
// its end never stops the thumbnail workers; they stop before the program's
// exit takes Qt's statics away from a thumbnail still being drawn.
class ThumbnailWorkersEnd : public ::testing::Environment {
public:
    void TearDown() override { ThumbnailWorkers::Stop(); }
};

[[maybe_unused]] ::testing::Environment* const thumbnailWorkersEnd =
    ::testing::AddGlobalTestEnvironment(new ThumbnailWorkersEnd);

} // namespace
