#include "CineWriterFixture.h"

#include "platform/VideoProbe.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

uint32_t u32At(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (unsigned b = 0; b < 4; ++b)
        value |= uint32_t{static_cast<unsigned char>(bytes[at + b])} << (8 * b);
    return value;
}

std::string bgra(const std::vector<uint32_t>& pixels)
{
    return std::string(reinterpret_cast<const char*>(pixels.data()), pixels.size() * 4);
}

// The top-left width × height part of a wider, taller image.
std::vector<uint32_t> crop(const std::vector<uint32_t>& pixels, int stride, int width, int height)
{
    std::vector<uint32_t> out;
    for (int y = 0; y < height; ++y)
        out.insert(out.end(), pixels.begin() + y * stride, pixels.begin() + y * stride + width);
    return out;
}

struct Completion {
    int calls = 0;
    std::wstring path;
    static void record(const wchar_t* path, void* self)
    {
        auto* completion = static_cast<Completion*>(self);
        ++completion->calls;
        completion->path = path;
    }
};

} // namespace

TEST_F(CineWriterTest, OddSizesAreRoundedDownAndRowsKeepTheirStride)
{
    codec(L"Uncompressed");
    const std::vector<uint32_t> pixels = pattern(1023, 767, 7);
    CBitmap bitmap;
    makeBitmap(bitmap, 1023, 767, pixels);
    {
        CCineStoreAVI writer;
        ASSERT_TRUE(writer.InitStorage(file("odd.avi").c_str(), nullptr, 1023, 767, CRect(0, 0, 1023, 767), 32));
        int width = 0;
        int height = 0;
        writer.GetResolution(width, height);
        EXPECT_EQ(width, 1020);
        EXPECT_EQ(height, 764);
        ASSERT_TRUE(writer.AddFrame(bitmap, false, false));
        ASSERT_TRUE(writer.EndStorage());
    }
    EXPECT_EQ(videoprobe::stream(path("odd.avi"), "width"), "1020");
    EXPECT_EQ(videoprobe::stream(path("odd.avi"), "height"), "764");
    const std::string decoded = videoprobe::decodedBgra(path("odd.avi"));
    ASSERT_EQ(decoded.size(), 1020u * 764u * 4u);
    EXPECT_TRUE(decoded == bgra(crop(pixels, 1023, 1020, 764))) << "rows sheared";
    // The stream header's buffer size is the image size.
    const std::string bytes = readFileBytes(path("odd.avi"));
    EXPECT_EQ(u32At(bytes, bytes.find("strh") + 8 + 36), 1020u * 764u * 4u);
}

TEST_F(CineWriterTest, MirrorAndUprightFlagsTurnTheFrame)
{
    codec(L"Uncompressed");
    const int w = 8;
    const int h = 4;
    const std::vector<uint32_t> pixels = pattern(w, h, 3);
    CBitmap bitmap;
    makeBitmap(bitmap, w, h, pixels);
    struct Case {
        bool mirror;
        bool upright;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        CCineStoreAVI writer;
        ASSERT_TRUE(writer.InitStorage(file("turn.avi").c_str(), nullptr, w, h, CRect(0, 0, w, h), 32));
        ASSERT_TRUE(writer.AddFrame(bitmap, c.mirror, c.upright));
        ASSERT_TRUE(writer.EndStorage());
        // Not upright: the writer turns the top-down bitmap into the file's
        // bottom-up order, so it decodes as given.
        std::vector<uint32_t> expected(pixels.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                expected[y * w + x] = pixels[(c.upright ? h - 1 - y : y) * w + (c.mirror ? w - 1 - x : x)];
        EXPECT_EQ(videoprobe::decodedBgra(path("turn.avi")), bgra(expected))
            << "mirror " << c.mirror << " upright " << c.upright;
    }
}

TEST_F(CineWriterTest, StreamRateIsFramesPerSecondTimesAThousandOverAThousand)
{
    codec(L"Uncompressed");
    struct Case {
        double fps;
        uint32_t rate;
        const char* probed;
    };
    for (const Case c : {Case{12.5, 12500, "25/2"}, Case{1.0, 1000, "1/1"}, Case{29.97, 29970, "2997/100"}}) {
        CCineStoreAVI writer;
        writer.SetRate(c.fps);
        ASSERT_TRUE(writer.InitStorage(file("rate.avi").c_str(), nullptr, 8, 8, CRect(0, 0, 8, 8), 32));
        CBitmap bitmap;
        makeBitmap(bitmap, 8, 8, pattern(8, 8, 1));
        ASSERT_TRUE(writer.AddFrame(bitmap, false, false));
        ASSERT_TRUE(writer.EndStorage());
        const std::string bytes = readFileBytes(path("rate.avi"));
        const size_t strh = bytes.find("strh");
        ASSERT_NE(strh, std::string::npos);
        EXPECT_EQ(u32At(bytes, strh + 8 + 20), 1000u) << c.fps;
        EXPECT_EQ(u32At(bytes, strh + 8 + 24), c.rate) << c.fps;
        EXPECT_EQ(videoprobe::stream(path("rate.avi"), "r_frame_rate"), c.probed) << c.fps;
    }
    CCineStoreAVI still;
    still.SetRate(0.0);
    EXPECT_FALSE(still.InitStorage(file("still.avi").c_str(), nullptr, 8, 8, CRect(0, 0, 8, 8), 32));
}

TEST_F(CineWriterTest, XvidWritesKeyFramesUnderTheXvidTag)
{
    codec(L"XVID");
    sysutil::WriteProfileInt(L"Settings\\Capture", L"RecordQuality", 80);
    CBitmap bitmap;
    makeBitmap(bitmap, 64, 48, pattern(64, 48, 9));
    {
        CCineStoreAVI writer;
        ASSERT_TRUE(writer.InitStorage(file("xvid.avi").c_str(), nullptr, 64, 48, CRect(0, 0, 64, 48), 32));
        EXPECT_STREQ(writer.GetCompression(), L"XVID");
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(writer.AddFrame(bitmap, false, false));
        ASSERT_TRUE(writer.EndStorage());
    }
    EXPECT_EQ(videoprobe::stream(path("xvid.avi"), "codec_tag_string"), "XVID");
    EXPECT_EQ(videoprobe::keyFrames(path("xvid.avi")), "111");
}

TEST_F(CineWriterTest, UnknownCompressorsFailToOpenAndRefuseFrames)
{
    CBitmap bitmap;
    makeBitmap(bitmap, 8, 8, pattern(8, 8, 1));
    for (const std::wstring& name : {std::wstring(L"uncompressed"), std::wstring(L"DIVX"), std::wstring(80, L'X')}) {
        codec(name.c_str());
        CCineStoreAVI writer;
        EXPECT_FALSE(writer.InitStorage(file("unknown.avi").c_str(), nullptr, 8, 8, CRect(0, 0, 8, 8), 32))
            << name.size();
        EXPECT_FALSE(writer.AddFrame(bitmap, false, false));
        EXPECT_TRUE(writer.EndStorage());
    }
    EXPECT_FALSE(std::filesystem::exists(path("unknown.avi")));
    EXPECT_FALSE(std::filesystem::exists(path(".unknown.avi.part"))) << "a clip that never opened leaves nothing behind";
    // A name with room for its terminator is taken; a longer one is refused.
    CCineStoreAVI writer;
    writer.SetCompression(std::wstring(79, L'a').c_str());
    writer.SetCompression(std::wstring(80, L'b').c_str());
    EXPECT_EQ(std::wstring(writer.GetCompression()), std::wstring(79, L'a'));
}

TEST_F(CineWriterTest, PositionAdvancesOnlyWhileOpenAndAlsoAfterAFailedWrite)
{
    codec(L"Uncompressed");
    CBitmap bitmap;
    makeBitmap(bitmap, 8, 8, pattern(8, 8, 1));
    RecordingCineWriter writer;
    EXPECT_FALSE(writer.AddFrame(bitmap, false, false));
    EXPECT_EQ(writer.GetStreamPosition(), 0);

    ASSERT_TRUE(writer.InitStorage(file("gap.avi").c_str(), nullptr, 8, 8, CRect(0, 0, 8, 8), 32));
    writer.storedAs = [](size_t call, int64_t stored) { return call == 0 ? -1 : stored; };
    EXPECT_FALSE(writer.AddFrame(bitmap, false, false));
    EXPECT_EQ(writer.GetStreamPosition(), 1);
    EXPECT_TRUE(writer.AddFrame(bitmap, false, false));
    EXPECT_EQ(writer.positions, (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(writer.GetDroppedFrames(), 0) << "only composed frames count as dropped";
    ASSERT_TRUE(writer.EndStorage());
    EXPECT_FALSE(writer.AddFrame(bitmap, false, false));
}

TEST_F(CineWriterTest, EndStorageCallsBackEvenWithoutAnOpenFile)
{
    codec(L"Uncompressed");
    Completion completion;
    CCineStoreAVI never;
    never.SetCompleteCallback(&Completion::record, &completion);
    EXPECT_TRUE(never.EndStorage());
    EXPECT_EQ(completion.calls, 1);
    EXPECT_TRUE(completion.path.empty());

    CCineStoreAVI writer;
    writer.SetCompleteCallback(&Completion::record, &completion);
    ASSERT_TRUE(writer.InitStorage(file("done.avi").c_str(), nullptr, 8, 8, CRect(0, 0, 8, 8), 32));
    EXPECT_EQ(writer.GetFilePath().str(), file("done.avi"));
    ASSERT_TRUE(writer.EndStorage());
    EXPECT_EQ(completion.calls, 2);
    EXPECT_EQ(completion.path, file("done.avi"));
    EXPECT_EQ(videoprobe::stream(path("done.avi"), "codec_name"), "rawvideo");
}

TEST_F(CineWriterTest, TheClipAppearsUnderItsNameOnlyOnceComplete)
{
    codec(L"Uncompressed");
    CBitmap bitmap;
    makeBitmap(bitmap, 8, 8, pattern(8, 8, 1));
    std::filesystem::create_directories(scratch.path() / "clips");
    const auto names = [&] {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path() / "clips"))
            if (entry.path().filename().string().front() != '.')
                out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    };
    {
        CCineStoreAVI writer;
        ASSERT_TRUE(writer.InitStorage(file("clips/clip.avi").c_str(), nullptr, 8, 8, CRect(0, 0, 8, 8), 32));
        ASSERT_TRUE(writer.AddFrame(bitmap, false, false));
        EXPECT_TRUE(names().empty()) << "nothing under a visible name while the save runs";
        ASSERT_TRUE(writer.EndStorage());
        EXPECT_EQ(names(), (std::vector<std::string>{"clip.avi"}));
        EXPECT_EQ(videoprobe::stream(path("clips/clip.avi"), "nb_read_frames"), "1");

        // A store left open is finished and placed when the writer goes.
        CCineStoreAVI abandoned;
        ASSERT_TRUE(abandoned.InitStorage(file("clips/left.avi").c_str(), nullptr, 8, 8, CRect(0, 0, 8, 8), 32));
        ASSERT_TRUE(abandoned.AddFrame(bitmap, false, false));
        EXPECT_EQ(names(), (std::vector<std::string>{"clip.avi"}));
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"clip.avi", "left.avi"}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path() / "clips"),
                            std::filesystem::directory_iterator()),
              2)
        << "no part file stays behind";
    EXPECT_EQ(videoprobe::stream(path("clips/left.avi"), "codec_name"), "rawvideo");
}

TEST_F(CineWriterTest, AClipThatCannotTakeItsNameReportsFailure)
{
    codec(L"Uncompressed");
    CCineStoreAVI writer;
    // A folder already under the clip's name is refused at once.
    std::filesystem::create_directories(scratch.path() / "clips" / "folder.avi");
    EXPECT_FALSE(writer.InitStorage(file("clips/folder.avi").c_str(), nullptr, 8, 8, CRect(0, 0, 8, 8), 32));
    std::filesystem::remove(scratch.path() / "clips" / "folder.avi");
    // One that appears while the clip is written keeps the clip from its name.
    ASSERT_TRUE(writer.InitStorage(file("clips/taken.avi").c_str(), nullptr, 8, 8, CRect(0, 0, 8, 8), 32));
    std::filesystem::create_directories(scratch.path() / "clips" / "taken.avi" / "inside");
    EXPECT_FALSE(writer.EndStorage());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path() / "clips"),
                            std::filesystem::directory_iterator()),
              1)
        << "the part file is removed";
}

TEST_F(CineWriterTest, AnUncreatableFileFails)
{
    codec(L"Uncompressed");
    CCineStoreAVI writer;
    EXPECT_FALSE(writer.InitStorage(file("missing/x.avi").c_str(), nullptr, 8, 8, CRect(0, 0, 8, 8), 32));
    EXPECT_TRUE(writer.GetFilePath().IsEmpty());
}
