/*
 * Loads a recorded sweep from disk and hands out pointers to its frames. Load empties the record
 * first and fills its fields only once the whole body is read, so after a failure Frame returns
 * null for every index.
 */
#include "volumeslicer/BprFile.h"

#include "volumeslicer/SweepSize.h"

#include <fstream>

namespace {

constexpr std::size_t kHeaderBytes = 76;

std::int32_t ReadLe32(const unsigned char* p)
{
    // Bytes are widened to unsigned first: a top byte of 128 or more shifted by 24 would not fit
    // an int.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                     static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

} // namespace

bool BprFile::Load(const std::string& path)
{
    *this = BprFile();
    std::ifstream in(path, std::ios::binary);
    unsigned char header[kHeaderBytes];
    if (!in.read(reinterpret_cast<char*>(header), kHeaderBytes))
        return false;
    const std::int32_t f = ReadLe32(header + 4), w = ReadLe32(header + 8), h = ReadLe32(header + 12);
    // Frames, width and height can multiply past any size: the product must
    // fit and the file must hold it before it sizes anything.
    const std::optional<std::size_t> product = sweepBytes(f, w, h);
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    // A failed tellg gives -1, which the signed test must catch before the cast to unsigned makes
    // it a huge size.
    if (!product || end < static_cast<std::streamoff>(kHeaderBytes)
        || static_cast<std::uint64_t>(end) - kHeaderBytes < *product)
        return false;
    const std::size_t bytes = *product;
    in.seekg(kHeaderBytes);
    std::vector<std::uint8_t> body(static_cast<std::size_t>(bytes));
    if (!in.read(reinterpret_cast<char*>(body.data()), static_cast<std::streamsize>(bytes)))
        return false;
    frames = f;
    width = w;
    height = h;
    data = std::move(body);
    return true;
}

// The pointer leads into data, so the next Load invalidates it.
const std::uint8_t* BprFile::Frame(int index) const
{
    if (index < 0 || index >= frames)
        return nullptr;
    return data.data() + static_cast<std::size_t>(index) * width * height;
}
