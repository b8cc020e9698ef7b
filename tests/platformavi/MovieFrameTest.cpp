#include "platform/avi/MovieFrame.h"

#include "platform/ScratchFolder.h"
#include "platform/VideoProbe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using platform::avi::firstMovieFrame;
using platform::avi::MovieFrame;

namespace {

// A test-pattern clip of a few frames, made by ffmpeg.
std::string makeClip(const ScratchFolder& folder, const std::string& name, const std::string& codec)
{
    const std::string path = (folder.path() / name).string();
    videoprobe::run("ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=25 -frames:v 3 -c:v " + codec + " '" +
                    path + "'");
    return path;
}

// Mean difference per channel between our frame and ffmpeg's own decode of
// the first frame at the same size.
double meanDifference(const MovieFrame& frame, const std::string& path)
{
    const std::string reference =
        videoprobe::run("ffmpeg -v error -i '" + path + "' -frames:v 1 -vf scale=" + std::to_string(frame.width) + ":" +
                        std::to_string(frame.height) + ":flags=bilinear -f rawvideo -pix_fmt bgra -");
    if (reference.size() != frame.pixels.size() * 4)
        return 255.0;
    const auto* ours = reinterpret_cast<const unsigned char*>(frame.pixels.data());
    double total = 0;
    for (std::size_t i = 0; i < reference.size(); ++i)
        if (i % 4 != 3)
            total += std::abs(int(ours[i]) - int(static_cast<unsigned char>(reference[i])));
    return total / (reference.size() / 4 * 3);
}

TEST(MovieFrame, FirstFrameOfAviAndMpgComesAtTheAskedSize)
{
    ScratchFolder folder;
    for (const auto& [name, codec] : {std::pair<std::string, std::string>{"clip.avi", "mpeg4"}, {"CLIP.MPG", "mpeg1video"}}) {
        const std::string path = makeClip(folder, name, codec);
        const MovieFrame frame = firstMovieFrame(path, 80, 45);
        ASSERT_FALSE(frame.empty()) << name;
        EXPECT_EQ(frame.width, 80);
        EXPECT_EQ(frame.height, 45);
        ASSERT_EQ(frame.pixels.size(), 80u * 45u);
        EXPECT_LT(meanDifference(frame, path), 8.0) << name;
        for (uint32_t pixel : frame.pixels)
            ASSERT_EQ(pixel >> 24, 0xFFu);
    }
}

TEST(MovieFrame, NothingForMissingBrokenOrUnsizedInput)
{
    ScratchFolder folder;
    const std::string clip = makeClip(folder, "clip.avi", "mpeg4");
    const std::string text = folder.store("notes.avi", "not a movie at all").string();
    // A playlist posing as a movie may not make FFmpeg open what it names.
    const std::string playlist =
        folder.store("list.avi", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nhttp://127.0.0.1:9/x.ts\n#EXT-X-ENDLIST\n")
            .string();
    EXPECT_TRUE(firstMovieFrame((folder.path() / "missing.avi").string(), 80, 60).empty());
    EXPECT_TRUE(firstMovieFrame(text, 80, 60).empty());
    EXPECT_TRUE(firstMovieFrame(playlist, 80, 60).empty());
    EXPECT_TRUE(firstMovieFrame(clip, 0, 60).empty());
    EXPECT_TRUE(firstMovieFrame(clip, 80, -1).empty());
    EXPECT_TRUE(firstMovieFrame(clip, platform::avi::kMaxMovieFrameSide + 1, 60).empty());
    EXPECT_FALSE(firstMovieFrame(clip, 1, 1).empty());
    const MovieFrame own = firstMovieFrame(clip, 0, 0);
    EXPECT_EQ(own.width, 160);
    EXPECT_EQ(own.height, 120);
}

} // namespace
