/*
 * Turns a series of bitmaps into an AVI clip, one recording at a time. InitStorage sizes the frame
 * buffer, opens the writer and sets up the stream; each AddFrame then fills that buffer, turns it
 * and passes it through writeBuffer to WriteSample, until EndStorage pads the clip and puts it in
 * place. m_open tells AddFrame whether frames are accepted, while m_writer and m_partPath tell
 * finishFile and abandonFile what is left to close, rename or delete. The private helpers that
 * touch the file or the buffer expect their caller to hold m_lock.
 */
#include "commonui/CCineStoreAVI.h"

#include "commonui/CCommonuiApp.h"
#include "foundation/CriticalSectionLock.h"
#include "platform/Utf8.h"
#include "platform/avi/AviWriter.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/GdiBitmap.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <new>

namespace {

const wchar_t* const kSection = L"Settings\\Capture";
const wchar_t* const kUncompressed = L"Uncompressed";

// One place stays free for the terminating zero that wcscpy writes: 79 characters fit, 80 do not.
bool fitsCodecBuffer(const std::wstring& name)
{
    return name.size() < CCineStoreAVI::kCodecNameChars;
}

// The hidden sibling a clip is written to until it is complete.
std::filesystem::path partPathOf(const std::filesystem::path& target)
{
    // Appended in turn: GCC 12 reads "." + a temporary string as a copy of
    // an impossible length (-Wstringop-overflow).
    std::string name = ".";
    // /clips/a.avi becomes /clips/.a.avi.part. Staying in the same folder matters, since a rename
    // cannot move a file to another file system.
    name += target.filename().string();
    name += ".part";
    return target.parent_path() / name;
}

} // namespace

CCineStoreAVI::CCineStoreAVI() = default;

CCineStoreAVI::~CCineStoreAVI()
{
    CriticalSectionLock lock(m_lock);
    finishFile();
}

// With nothing open this returns true at once, so InitStorage and the destructor can call it
// unconditionally.
bool CCineStoreAVI::finishFile()
{
    if (!m_writer)
        return true;
    // The writer goes first, so that the file is closed before it is renamed.
    m_writer.reset();
    if (m_partPath.empty())
        return true;
    std::error_code error;
    std::filesystem::rename(m_partPath, platform::toUtf8(m_path.str()), error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(m_partPath, ignored);
    }
    m_partPath.clear();
    return !error;
}

void CCineStoreAVI::abandonFile()
{
    m_writer.reset();
    if (m_partPath.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove(m_partPath, ignored);
    m_partPath.clear();
}

void CCineStoreAVI::SetRate(double framesPerSecond)
{
    m_rate = framesPerSecond;
}

void CCineStoreAVI::SetCompression(const wchar_t* name)
{
    // A null name becomes an empty one. The stored text serves GetCompression; openStream takes
    // the codec from the settings and overwrites this copy.
    const std::wstring text = name ? name : L"";
    if (!fitsCodecBuffer(text))
        return;
    std::wcscpy(m_codecName, text.c_str());
}

void CCineStoreAVI::GetResolution(int& width, int& height) const
{
    width = m_width;
    height = m_height;
}

ImageRect CCineStoreAVI::rectOf(CSE_TYPE key) const
{
    const auto found = m_rects.find(key);
    return found == m_rects.end() ? ImageRect() : found->second;
}

int CCineStoreAVI::FindCompressorOption(const CString& name) const
{
    const platform::avi::AviCompressor* compressor = platform::avi::findCompressor(platform::toUtf8(name.str()));
    // Raw bitmaps are no compressor: only the exact name "Uncompressed" asks for them.
    if (!compressor || !compressor->encoder)
        return -1;
    return 0;
}

bool CCineStoreAVI::InitStorage(const wchar_t* path, CBitmap* background, int width, int height, const CRect& rect,
                                std::uint16_t bitsPerPixel)
{
    // The single rectangle becomes the first image's place in the layout. No lock is taken here,
    // because the overload called next takes it.
    const RectMap rects{{CSE_FIRST_IMAGE, ImageRect(rect)}};
    return InitStorage(path, background, width, height, rects, bitsPerPixel);
}

bool CCineStoreAVI::InitStorage(const wchar_t* path, CBitmap* background, int width, int height,
                                const RectMap& rects, std::uint16_t bitsPerPixel)
{
    CriticalSectionLock lock(m_lock);
    const CString codec = CCommonuiApp::instance().GetProfileString(kSection, L"RecordCodec", L"XVID");
    // Checked before finishFile, so a refused codec name leaves a recording in progress untouched.
    if (!fitsCodecBuffer(codec.str()))
        return false;
    // A file still open is finished before the next one starts.
    finishFile();
    m_open = false;

    // 642 x 483 becomes 640 x 480. A side below 4 becomes 0, and the byte count below then refuses
    // it, as it does a negative side.
    const int w = width / 4 * 4;
    const int h = height / 4 * 4;
    // Widened to 64 bits before multiplying, so that an oversized frame is seen as such instead of
    // wrapping round; 640 x 480 needs 1,228,800 bytes.
    const std::uint64_t bytes = std::uint64_t(std::max(w, 0)) * std::uint64_t(std::max(h, 0)) * 4;
    if (bytes == 0 || bytes > UINT32_MAX)
        return false;
    std::unique_ptr<std::uint32_t[]> frame(new (std::nothrow) std::uint32_t[bytes / 4]());
    if (!frame)
        return false;
    // The old buffer is given up only once the new one exists, so the pointer and the size below
    // change together.
    m_frame = std::move(frame);
    m_width = w;
    m_height = h;
    m_dropped = 0;
    if (background) {
        // The background arrives top row first and is then flipped into the buffer's bottom-up
        // order.
        copyBitmap(*background);
        sysutil::InvertImage(m_frame.get(), m_width, m_height);
        if (&rects != &m_rects)
            m_rects = rects;
    }

    m_bitmapHeader = AviBitmapHeader{};
    m_bitmapHeader.width = w;
    m_bitmapHeader.height = h;
    m_bitmapHeader.bitsPerPixel = bitsPerPixel;
    // Each row is rounded up to whole 32-bit words: 640 pixels of 24 bits make 480 words or 1920
    // bytes, and 480 such rows make 921,600.
    m_bitmapHeader.imageSize = static_cast<std::uint32_t>(std::uint64_t(h) * ((std::uint64_t(w) * bitsPerPixel + 31) / 32) * 4);

    const std::filesystem::path target = platform::toUtf8(path ? path : L"");
    // A folder under the clip's name could never be replaced by the clip.
    std::error_code ignored;
    if (std::filesystem::is_directory(target, ignored))
        return false;
    m_writer = std::make_unique<platform::avi::AviWriter>();
    if (!m_writer->open(partPathOf(target).string())) {
        m_writer.reset();
        return false;
    }
    // Set once the file exists, because an empty m_partPath means there is nothing to rename or
    // remove.
    m_partPath = partPathOf(target);
    if (!openStream(codec)) {
        abandonFile();
        return false;
    }
    m_position = 0;
    // finishFile reads m_path as the rename target, so the earlier clip had to be finished before
    // this line gives it the new name.
    m_path = path ? path : L"";
    m_open = true;
    return true;
}

bool CCineStoreAVI::openStream(const CString& codec)
{
    platform::avi::AviStreamInfo info;
    info.scale = 1000;
    const double rate = m_rate * 1000.0;
    // The rate is a fraction over the scale of 1000: 12.5 frames per second is stored as 12500 /
    // 1000. A value out of range, or not a number, becomes 0.
    info.rate = rate >= 1.0 && rate <= double(INT32_MAX) ? static_cast<std::uint32_t>(rate) : 0;
    info.suggestedBufferSize = m_bitmapHeader.imageSize;
    info.width = m_width;
    info.height = m_height;
    if (!m_writer->createStream(info))
        return false;
    if (codec.str() != kUncompressed) {
        // InitStorage has already checked the length, which this copy depends on.
        std::wcscpy(m_codecName, codec.str().c_str());
        const int quality = CCommonuiApp::instance().GetProfileInt(kSection, L"RecordQuality", 100);
        // This also rules out a null compressor, so the pointer fetched next can be dereferenced.
        if (FindCompressorOption(codec) == -1)
            return false;
        const auto* compressor = platform::avi::findCompressor(platform::toUtf8(codec.str()));
        if (!m_writer->makeCompressed(*compressor, quality * 100))
            return false;
    }
    return m_writer->setFormat(m_bitmapHeader.width, m_bitmapHeader.height, m_bitmapHeader.bitsPerPixel);
}

void CCineStoreAVI::copyBitmap(const CBitmap& bitmap)
{
    const GdiBitmap* source = bitmap.GetSafeHandle();
    if (!source)
        return;
    QImage converted;
    const QImage* image = &source->image;
    // Rows are copied as four bytes per pixel, so other depths are converted first. The converted
    // image must outlive the pointer to it.
    if (image->depth() != 32) {
        converted = image->convertToFormat(QImage::Format_RGB32);
        image = &converted;
    }
    // The bitmap keeps its own width and stride: a width that was rounded
    // down for the file must not shear the rows.
    const int rows = std::min(m_height, image->height());
    const int columns = std::min(m_width, image->width());
    for (int y = 0; y < rows; ++y)
        std::memcpy(m_frame.get() + std::size_t(y) * m_width, image->constScanLine(y), std::size_t(columns) * 4);
}

std::int64_t CCineStoreAVI::WriteSample(std::int64_t position, const std::uint32_t* frame, std::size_t bytes)
{
    return m_writer ? m_writer->write(position, frame, bytes) : -1;
}

std::int64_t CCineStoreAVI::writeBuffer()
{
    if (!m_writer || !m_writer->isWritable() || !m_frame)
        return -1;
    return WriteSample(m_position, m_frame.get(), m_bitmapHeader.imageSize);
}

bool CCineStoreAVI::AddFrame(CBitmap& bitmap, bool mirror, bool upright)
{
    CriticalSectionLock lock(m_lock);
    if (!m_open)
        return false;
    copyBitmap(bitmap);
    if (!upright)
        sysutil::InvertImage(m_frame.get(), m_width, m_height);
    if (mirror)
        sysutil::MirrorImage(m_frame.get(), m_width, m_height);
    const bool written = writeBuffer() >= 0;
    // The position moves on even after a failed write, so later frames keep their own place in
    // time.
    ++m_position;
    return written;
}

bool CCineStoreAVI::EndStorage()
{
    CriticalSectionLock lock(m_lock);
    // Cleared under the lock, so a frame arriving from another thread after this call is turned
    // away.
    m_open = false;
    if (m_writer && m_writer->isWritable()) {
        // Frames the compressor dropped are made up with the last one, so the
        // video keeps one frame per composed frame.
        for (int i = 0; i < m_dropped; ++i) {
            writeBuffer();
            ++m_position;
        }
    }
    const bool placed = finishFile();
    // Called after the rename, so a listener finds the clip under its final name. It runs with the
    // lock still held, whether or not the rename succeeded.
    NotifyComplete();
    m_frame.reset();
    return placed;
}
