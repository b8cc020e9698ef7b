/*
 * Takes CCineStore through whole recordings and checks the bytes left on disk. A recording runs
 * from InitStorage through the Add calls to EndStorage or destruction; the file then holds a
 * 76-byte header, with the count at offset 4, followed by the data. The fixture owns the scratch
 * file and the Completions object whose address goes to the store as callback context. That object
 * must outlive the store, which holds because stores are locals of the test bodies.
 */
#include "commonui/CCineStore.h"

#include "platform/ScratchFolder.h"
#include "sysutil/FrameHolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Puts four bytes together lowest first, whatever the machine's own byte order: 00 02 00 00 gives
// 512. The cast to unsigned char keeps bytes from 0x80 up from sign-extending into the higher
// ones. There is no range check, so at + 4 must not exceed the size.
int32_t wordAt(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (unsigned b = 0; b < 4; ++b)
        value |= uint32_t{static_cast<unsigned char>(bytes[at + b])} << (8 * b);
    return static_cast<int32_t>(value);
}

// Completions seen by the callback: the path and whether the file was closed
// (its count already patched) when it ran.
struct Completions {
    std::vector<std::wstring> paths;
    std::vector<int32_t> countOnDisk;

    static void record(const wchar_t* path, void* self)
    {
        auto* completions = static_cast<Completions*>(self);
        completions->paths.emplace_back(path);
        completions->countOnDisk.push_back(wordAt(readFileBytes(std::filesystem::path(path)), 4));
    }
};

// The descriptor's own type is 16 throughout, while the store gets its data type as a separate
// argument, so a test can tell which of the two reached the header. The nine further values run
// from 100 to 108.
uDataDesc descriptor(int32_t width, int32_t height, int32_t bits)
{
    uDataDesc desc;
    desc.type = 16;
    desc.width = width;
    desc.height = height;
    desc.bitsPerSample = bits;
    for (int i = 0; i < 9; ++i)
        desc.further[i] = 100 + i;
    return desc;
}

class RawCineStoreTest : public ::testing::Test {
protected:
    // The six trailing arguments all differ, so that their order in the header can be checked.
    bool start(CCineStore& store, uData type, const uDataDesc& desc)
    {
        store.SetCompleteCallback(&Completions::record, &completions);
        return store.InitStorage(CString(path), type, desc, 1, 2, 3, 4, 5, 6);
    }
    std::string bytes() const { return readFileBytes(std::filesystem::path(path)); }

    ScratchFolder folder;
    // Initialised from folder, so it has to stay declared after it.
    std::wstring path = folder.file("cine.raw");
    Completions completions;
};

} // namespace

TEST_F(RawCineStoreTest, HeaderHoldsTheDescriptorAndSwappedArguments)
{
    CCineStore store;
    ASSERT_TRUE(start(store, udtColorRF, descriptor(128, 64, 8)));
    ASSERT_TRUE(store.EndStorage());
    const std::string file = bytes();
    // The header is 19 words: type, count, width, height, bits, eight further values and six
    // arguments, 19 * 4 = 76 bytes. The size is asserted first because wordAt would read past the
    // end of a shorter file.
    ASSERT_EQ(file.size(), 76u);
    EXPECT_EQ(wordAt(file, 0), 512);
    EXPECT_EQ(wordAt(file, 4), 0);
    EXPECT_EQ(wordAt(file, 8), 128);
    EXPECT_EQ(wordAt(file, 12), 64);
    EXPECT_EQ(wordAt(file, 16), 8);
    // Eight of the nine further values are stored, at offsets 20 to 51; the arguments follow at
    // 52, so the ninth, 108, has no place in the header.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(wordAt(file, 20 + 4 * i), 100 + i);
    // InitStorage was given 1 to 6 in order; the second and third change places on disk.
    const int32_t tail[6] = {1, 3, 2, 4, 5, 6};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(wordAt(file, 52 + 4 * i), tail[i]) << "offset " << 52 + 4 * i;
}

TEST_F(RawCineStoreTest, CountMeansFramesEcgBytesOrSlices)
{
    const std::vector<char> data(81920, 'd');
    {
        CCineStore frames;
        ASSERT_TRUE(start(frames, udtRF, descriptor(10, 100, 8)));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(frames.AddFrame(data.data(), 1000));
        ASSERT_TRUE(frames.EndStorage());
        EXPECT_EQ(bytes().size(), 3076u);
        EXPECT_EQ(wordAt(bytes(), 4), 3);
    }
    {
        CCineStore ecg;
        ASSERT_TRUE(start(ecg, udtECG, descriptor(1, 1, 8)));
        ASSERT_TRUE(ecg.AddECGData(data.data(), 100));
        ASSERT_TRUE(ecg.AddECGData(data.data(), 40));
        ASSERT_TRUE(ecg.EndStorage());
        EXPECT_EQ(bytes().size(), 76u + 140u);
        // For ECG data the count is the size of the last block, 40, although both blocks together
        // added 140 bytes to the file.
        EXPECT_EQ(wordAt(bytes(), 4), 40);
    }
    {
        CCineStore volume;
        ASSERT_TRUE(start(volume, udtRF, descriptor(128, 64, 8)));
        // The size here is a number of slices, not bytes: 10 slices of 128 * 64 one-byte samples
        // take 81920 bytes, exactly what data holds.
        ASSERT_TRUE(volume.AddVolumeData(data.data(), 10));
        ASSERT_TRUE(volume.EndStorage());
        EXPECT_EQ(bytes().size(), 76u + 81920u);
        EXPECT_EQ(wordAt(bytes(), 4), 10);
    }
}

TEST_F(RawCineStoreTest, FramesReadBackThroughTheFrameReader)
{
    CCineStore store;
    // 4 lines of 6 samples of 16 bits: 48-byte frames.
    ASSERT_TRUE(start(store, udtRF, descriptor(4, 6, 16)));
    std::vector<unsigned char> frame(48);
    for (unsigned char f = 0; f < 3; ++f) {
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = static_cast<unsigned char>(f * 50 + i);
        ASSERT_TRUE(store.AddFrame(frame.data(), 48));
    }
    ASSERT_TRUE(store.EndStorage());

    auto [type, loaded] = FrameHolder::Load(path.c_str(), true);
    EXPECT_EQ(type, udtRF);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetCount(), 4u);
    EXPECT_EQ(loaded->GetNumLines(), 4u);
    EXPECT_EQ(loaded->GetLineSize(), 12u);
    EXPECT_EQ(loaded->GetFrame(2)[47], 2 * 50 + 47);
    EXPECT_EQ(loaded->GetInfo(2)->id, 2);
}

TEST_F(RawCineStoreTest, CallbackRunsOnceAfterClosingWithThePath)
{
    CCineStore store;
    ASSERT_TRUE(start(store, udtRF, descriptor(2, 2, 8)));
    ASSERT_TRUE(store.AddFrame("abcd", 4));
    EXPECT_TRUE(completions.paths.empty());
    ASSERT_TRUE(store.EndStorage());
    ASSERT_EQ(completions.paths.size(), 1u);
    EXPECT_EQ(completions.paths[0], store.GetFilePath().str());
    EXPECT_EQ(completions.paths[0], path);
    EXPECT_EQ(completions.countOnDisk[0], 1);
    // Idle again: nothing more to end, no second call.
    EXPECT_FALSE(store.EndStorage());
    EXPECT_FALSE(store.AddFrame("abcd", 4));
    EXPECT_EQ(completions.paths.size(), 1u);
}

TEST_F(RawCineStoreTest, AnUncreatablePathFailsAndEndsWithoutCallback)
{
    CCineStore store;
    store.SetCompleteCallback(&Completions::record, &completions);
    // The folder "missing" does not exist, so the file cannot be created. The callback is already
    // registered, so a wrong call would show up in completions.
    EXPECT_FALSE(store.InitStorage(CString(folder.file("missing/cine.raw")), udtRF, descriptor(2, 2, 8), 0, 0, 0,
                                   0, 0, 0));
    EXPECT_TRUE(store.GetFilePath().IsEmpty());
    EXPECT_FALSE(store.AddFrame("abcd", 4));
    EXPECT_FALSE(store.EndStorage());
    EXPECT_TRUE(completions.paths.empty());
}

TEST_F(RawCineStoreTest, DestroyingAStoringObjectPatchesTheCountAndCallsBack)
{
    {
        CCineStore store;
        ASSERT_TRUE(start(store, udtRF, descriptor(2, 2, 8)));
        ASSERT_TRUE(store.AddFrame("abcd", 4));
        ASSERT_TRUE(store.AddFrame("efgh", 4));
    }
    // EndStorage was not called; leaving the scope finished the file.
    ASSERT_EQ(completions.paths.size(), 1u);
    EXPECT_EQ(wordAt(bytes(), 4), 2);
}

TEST_F(RawCineStoreTest, ACopyNeverClosesTheOriginalsFile)
{
    CCineStore store;
    ASSERT_TRUE(start(store, udtRF, descriptor(2, 2, 8)));
    {
        // A copy takes over the path but not the open recording. Ending it fails, and its
        // destructor must neither close the file nor call back, so the original can still add a
        // frame afterwards.
        CCineStore copy(store);
        EXPECT_EQ(copy.GetFilePath().str(), path);
        EXPECT_FALSE(copy.EndStorage());
        CCineStore assigned;
        assigned = store;
        EXPECT_FALSE(assigned.AddFrame("abcd", 4));
    }
    EXPECT_TRUE(completions.paths.empty());
    ASSERT_TRUE(store.AddFrame("abcd", 4));
    ASSERT_TRUE(store.EndStorage());
    EXPECT_EQ(completions.paths.size(), 1u);
    EXPECT_EQ(wordAt(bytes(), 4), 1);
}

TEST_F(RawCineStoreTest, NegativeSizesAreRefused)
{
    CCineStore store;
    ASSERT_TRUE(start(store, udtRF, descriptor(2, 2, 8)));
    EXPECT_FALSE(store.AddFrame("abcd", -1));
    EXPECT_FALSE(store.AddECGData("abcd", -4));
    EXPECT_FALSE(store.AddVolumeData("abcd", -1));
    ASSERT_TRUE(store.EndStorage());
    // Just the header: the refused calls wrote nothing, and the recording stayed open for
    // EndStorage.
    EXPECT_EQ(bytes().size(), 76u);
}
