/*
 * Runs one writer thread and three reader threads against the dual arrangement held by
 * FiducialFactory and checks that readers get plausible results throughout. The threads fetch the
 * arrangement anew in each round, so GetFiducial is exercised concurrently too, while marks stay
 * local to a reader.
 */
#include "gps/FiducialFactory.h"
#include "gps/ProfileScratch.h"
#include "gps/TrackerTestRecords.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using gpstest::record;

// The tracking thread feeds the shared arrangement while other threads
// store and convert marks through it, as the session and the overlays do.
TEST(FiducialThreadingTest, TrackingWriterAndMarkReadersShareTheArrangement)
{
    ProfileScratch profile;
    const std::shared_ptr<IFiducial> shared = FiducialFactory::GetFiducial(2);
    ASSERT_TRUE(shared);
    // Both records are set before a thread starts, so a reader does not meet an empty arrangement,
    // whose quality of 9999 would be counted as bad.
    shared->SetSensorRecord(0, record({10, 0, 0}, 0, 0, 0));
    shared->SetSensorRecord(1, record({0, 10, 0}, 90, 0, 0));

    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int cycle = 0; cycle < 300; ++cycle) {
            const double shift = cycle % 7;
            const std::shared_ptr<IFiducial> fiducial = FiducialFactory::GetFiducial(2);
            fiducial->SetSensorRecord(0, record({10 + shift, 0, 0}, shift, 0, 0, 3));
            fiducial->SetSensorRecord(1, record({0, 10 + shift, 0}, 90 + shift, 0, 0, 4));
        }
        stop = true;
    });
    std::vector<std::thread> readers;
    std::atomic<int> badQualities{0};
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            while (!stop) {
                const std::shared_ptr<IFiducial> fiducial = FiducialFactory::GetFiducial(2);
                CGpsMark mark(1);
                fiducial->BaseToFiducial(mark, XVector3by1(5, 5, 5), XVector3by1(), 0);
                const XVector3by1 back = fiducial->BaseMarkToTransmitter(mark, 0);
                EXPECT_TRUE(std::isfinite(back.x));
                const uint16_t quality = fiducial->GetQuality();
                // The dual arrangement reports the larger quality: the seed records give 1, a
                // refreshed first sensor 3 and a refreshed second sensor 4.
                if (quality != 1 && quality != 3 && quality != 4)
                    ++badQualities;
                EXPECT_FALSE(fiducial->ToString().empty());
            }
        });
    }
    writer.join();
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(badQualities, 0);
    // Dropped after the joins, when no thread can ask the factory for it again.
    FiducialFactory::DestroyFiducial();
}

}  // namespace
