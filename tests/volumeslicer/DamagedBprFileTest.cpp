/*
 * Gives the sweep reader headers whose sizes disagree with the body and checks that a load yields
 * either a complete sweep or nothing. One test uses sizes whose product overflows and asks the
 * volume store to turn down the same dimensions. The other mutates a small valid file and checks
 * each mutant that loads against the sizes read from it.
 */
#include "platform/MutationRun.h"
#include "platform/ScratchFolder.h"

#include "volumeslicer/BprFile.h"
#include "volumeslicer/VolumeStore.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// A 76-byte header with the three sizes, then the body as given.
std::string bprHeader(std::int32_t frames, std::int32_t width, std::int32_t height)
{
    std::string bytes(76, '\0');
    const std::int32_t sizes[3] = {frames, width, height};
    // Sizes are stored low byte first from byte 4: a width of 8 puts 8 in byte 8 and zeros in 9 to
    // 11.
    for (int i = 0; i < 3; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[4 + 4 * i + b] = static_cast<char>((static_cast<std::uint32_t>(sizes[i]) >> (8 * b)) & 0xFF);
    return bytes;
}

TEST(DamagedBprFileTest, SizesMultiplyingPastTheWordAreRefused)
{
    ScratchFolder folder;
    BprFile file;
    // 2^22 x 2^21 x 2^21 is 2^64, which wraps to 0 in 64 bits: the bare
    // header then "held" every byte of the sweep.
    EXPECT_FALSE(file.Load(folder.store("wrap.bpr", bprHeader(1 << 22, 1 << 21, 1 << 21)).string()));
    // Here the product is 2^64 + 2^43, which wraps to 2^43 instead of 0, still far more than the
    // one byte of body.
    EXPECT_FALSE(file.Load(folder.store("wrap1.bpr", bprHeader(1 << 22, 1 << 21, (1 << 21) + 1) + "x").string()));
    EXPECT_FALSE(file.Load(folder.store("big.bpr", bprHeader(0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF)).string()));
    EXPECT_EQ(file.Frame(0), nullptr);
    EXPECT_TRUE(file.data.empty());

    // The volume sized from such a sweep is not made, and takes no frame.
    VolumeStore store;
    _resliceParams params;
    params.framesPerVolume = 1 << 22;
    params.lines = 1 << 21;
    params.samples = 1 << 21;
    store.Reset(params, prmsMapB(), prmsFilterB());
    // Only 4 bytes back a claimed 2^42, so the refusal has to come before any copying.
    const std::uint8_t frame[4] = {};
    EXPECT_FALSE(store.AddFrame(frame, 1 << 21, 1 << 21, 0));
}

TEST(DamagedBprFileTest, DamagedFilesLoadWholeOrNotAtAll)
{
    ScratchFolder folder;
    std::string valid = bprHeader(3, 8, 4);
    for (int i = 0; i < 3 * 8 * 4; ++i)
        valid.push_back(static_cast<char>(i));
    const std::vector<unsigned char> bytes(valid.begin(), valid.end());
    const std::string path = (folder.path() / "mutant.bpr").string();
    readEachMutant(bytes, 400, 98, std::size_t{1} << 20, [&](const std::vector<unsigned char>& mutant) {
        folder.store("mutant.bpr", std::string(mutant.begin(), mutant.end()));
        BprFile file;
        if (!file.Load(path)) {
            EXPECT_TRUE(file.data.empty());
            EXPECT_EQ(file.Frame(0), nullptr);
            return;
        }
        const std::size_t frameBytes = static_cast<std::size_t>(file.width) * static_cast<std::size_t>(file.height);
        ASSERT_EQ(file.data.size(), frameBytes * static_cast<std::size_t>(file.frames));
        // Bytes left over after the last frame are allowed, hence not an equality.
        EXPECT_LE(file.data.size() + 76, mutant.size());
        // For the unmutated sizes, frame 2 starts at 64 and ends at 96, the end of the data.
        EXPECT_EQ(file.Frame(file.frames - 1) + frameBytes, file.data.data() + file.data.size());
        EXPECT_EQ(file.Frame(file.frames), nullptr);
    });
}

} // namespace
