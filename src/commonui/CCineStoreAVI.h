#pragma once

#include "commonui/CCineStore.h"
#include "commonui/ImageRect.h"
#include "foundation/CriticalSection.h"
#include "platform/CRect.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>

class CBitmap;
class QImage;

namespace platform::avi {
class AviWriter;
}

// The bitmap description of the stream's frames.
struct AviBitmapHeader {
    std::uint32_t size = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 1;
    std::uint16_t bitsPerPixel = 0;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;
};

// Records screen-sized 32-bit frames into an AVI file, raw or through the
// compressor the capture settings name ("RecordCodec", "RecordQuality" in
// "Settings\Capture"). The clip is written to a hidden sibling and renamed
// to its own name only once finished, so a half-written clip is never seen
// under it. The frame buffer is kept upside down (first row =
// bottom of the picture), as the file stores raw bitmaps. Storing calls
// are exclusive under the writer's lock.
class CCineStoreAVI : public CCineStore {
public:
    using RectMap = std::map<CSE_TYPE, ImageRect>;
    static constexpr std::size_t kCodecNameChars = 80;

    CCineStoreAVI();
    // An open file is finished so that it stays readable; the callback is
    // only for EndStorage.
    ~CCineStoreAVI() override;

    void SetRate(double framesPerSecond);
    // A name of more than 79 characters is refused and the old one kept.
    void SetCompression(const wchar_t* name);
    const wchar_t* GetCompression() const { return m_codecName; }

    // Width and height are rounded down to multiples of 4. The background,
    // when given, fills the frame buffer and the map replaces the layout;
    // without one the buffer starts black and the layout stays.
    bool InitStorage(const wchar_t* path, CBitmap* background, int width, int height, const RectMap& rects,
                     std::uint16_t bitsPerPixel);
    bool InitStorage(const wchar_t* path, CBitmap* background, int width, int height, const CRect& rect,
                     std::uint16_t bitsPerPixel);

    // One frame from a 32-bit bitmap, copied row by row; upright false flips
    // it into the file's order.
    bool AddFrame(CBitmap& bitmap, bool mirror, bool upright);
    // Composes up to five layers over the last frame and writes it. The
    // buffers are flipped and mirrored in place.
    bool AddFrame(std::uint32_t* first, std::uint32_t* second, std::uint32_t* overlay, std::uint32_t* strip,
                  std::uint32_t* fifth, CBitmap& firstMask, CBitmap& secondMask, bool mirrorFirst,
                  bool firstUpright, bool mirrorSecond, bool secondUpright);

    // False when the finished clip could not be put under its name.
    bool EndStorage() override;

    void GetResolution(int& width, int& height) const;
    int GetDroppedFrames() const { return m_dropped; }
    int GetStreamPosition() const { return m_position; }

protected:
    // Writes one key frame at the position; the bytes the file stored, or -1.
    virtual std::int64_t WriteSample(std::int64_t position, const std::uint32_t* frame, std::size_t bytes);

private:
    // The size of the compressor's state (0 here), or -1 for a name no
    // compressor has.
    int FindCompressorOption(const CString& name) const;
    bool PlaceImageOnScreen(std::uint32_t* first, std::uint32_t* second, std::uint32_t* overlay,
                            std::uint32_t* strip, std::uint32_t* fifth, CBitmap& firstMask, CBitmap& secondMask);
    ImageRect rectOf(CSE_TYPE key) const;
    bool openStream(const CString& codec);
    // Finishes an open file and renames it to its own name; false when the
    // rename failed.
    bool finishFile();
    // Closes and removes a file that never became a clip.
    void abandonFile();
    void copyBitmap(const CBitmap& bitmap);
    std::int64_t writeBuffer();

    wchar_t m_codecName[kCodecNameChars] = {};
    double m_rate = 30.0;
    std::int32_t m_position = 0;
    std::int32_t m_dropped = 0;
    std::unique_ptr<std::uint32_t[]> m_frame;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    RectMap m_rects;
    AviBitmapHeader m_bitmapHeader;
    std::unique_ptr<platform::avi::AviWriter> m_writer;
    std::filesystem::path m_partPath;
    bool m_open = false;
    CriticalSection m_lock;
};
