#pragma once

#include "commonui/CCineStoreAVI.h"
#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "platform/gui/CBitmap.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// A writer that keeps a copy of every frame it writes and lets a test
// decide what the file stored for it.
class RecordingCineWriter : public CCineStoreAVI {
public:
    std::vector<std::vector<std::uint32_t>> frames;
    std::vector<std::int64_t> positions;
    // Call index → the stored size to report instead of the file's.
    std::function<std::int64_t(size_t call, std::int64_t stored)> storedAs;

protected:
    std::int64_t WriteSample(std::int64_t position, const std::uint32_t* frame, std::size_t bytes) override
    {
        frames.emplace_back(frame, frame + bytes / 4);
        positions.push_back(position);
        const std::int64_t stored = CCineStoreAVI::WriteSample(position, frame, bytes);
        return storedAs ? storedAs(frames.size() - 1, stored) : stored;
    }
};

// A profile in a scratch folder for the capture settings.
class CineWriterTest : public ::testing::Test {
protected:
    CineWriterTest() { platform::ProfileStore::setFolder(scratch.path()); }
    ~CineWriterTest() override { platform::ProfileStore::setFolder({}); }

    static void codec(const wchar_t* name) { sysutil::WriteProfileStringW(L"Settings\\Capture", L"RecordCodec", name); }
    std::wstring file(const std::string& name) const { return scratch.file(name); }
    std::string path(const std::string& name) const { return (scratch.path() / name).string(); }

    // A 32-bit bitmap of top-down rows.
    static void makeBitmap(CBitmap& bitmap, int width, int height, const std::vector<std::uint32_t>& pixels)
    {
        ASSERT_TRUE(bitmap.CreateBitmap(width, height, 1, 32, pixels.data()));
    }
    // A one-bit mask of one value throughout.
    static void makeMask(CBitmap& mask, int width, int height, bool set)
    {
        ASSERT_TRUE(mask.CreateBitmap(width, height, 1, 1, nullptr));
        BITMAP info{};
        mask.GetBitmap(&info);
        const std::vector<unsigned char> bits(size_t(info.bmWidthBytes) * height, set ? 0xFF : 0x00);
        mask.SetBitmapBits(bits.size(), bits.data());
    }

    ScratchFolder scratch;
};

// Pixels with the colour parts only: the X byte of a 32-bit bitmap is not the picture.
inline std::uint32_t rgb(std::uint32_t pixel)
{
    return pixel & 0xFFFFFFu;
}

// A pattern that tells every pixel of a w × h image apart, opaque.
inline std::vector<std::uint32_t> pattern(int width, int height, std::uint32_t seed)
{
    std::vector<std::uint32_t> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * width + x] = 0xFF000000u | (seed << 16 & 0xFF0000u) | uint32_t(y % 256) << 8 | uint32_t(x % 256);
    return pixels;
}
