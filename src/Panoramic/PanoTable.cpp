#include "Panoramic/PanoTable.h"

#include "commonui/MatrixFunctions.h"
#include "platform/Utf8.h"
#include "sysutil/kvzLogger.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/stat.h>

namespace {

#define PANO_LOG_ERROR kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

constexpr std::size_t kHeaderBytes = CPanoTable::ParamCount * sizeof(int32_t);
constexpr int64_t kPixelLimit = 65535;

// Grid points along one axis: -max .. max by step.
int64_t axisCount(int32_t maxValue, int32_t step)
{
    return 2 * int64_t(maxValue) / step + 1;
}

} // namespace

CPanoTable::CPanoTable() : CPanoTable(CPanoChunkAllocator::Default()) {}

CPanoTable::CPanoTable(CPanoChunkAllocator& chunkAllocator) : allocator(&chunkAllocator) {}

CPanoTable::~CPanoTable()
{
    // A failed load leaves its chunks behind without a table.
    if (exists)
        DestroyTheTable();
    else
        ReleaseChunks();
}

bool CPanoTable::CreateTable(const int* params, const StartCallback& start, const StepCallback& step)
{
    if (exists) {
        PANO_LOG_ERROR(L"CreateTable(): Attempt to create a table when a table already exists.");
        return false;
    }
    std::memcpy(header, params, sizeof(header));
    if (int64_t(header[RoiWidth]) * header[RoiHeight] >= kPixelLimit) {
        PANO_LOG_ERROR(L"CreateTable(): ROI has too many pixels.");
        return false;
    }
    if (!HeaderUsable("CreateTable"))
        return false;
    return CreateTableStructure(start, step);
}

bool CPanoTable::HeaderUsable(const char* caller) const
{
    bool usable = header[StepDx] > 0 && header[StepDy] > 0 && header[StepTheta] > 0;
    for (Param p : {SearchRangeX, SearchRangeY, SearchRangeTheta, MaxDx, MaxDy, MaxTheta})
        usable = usable && header[p] >= 0;
    usable = usable && header[RoiWidth] > 0 && header[RoiHeight] > 0;
    if (usable) {
        // The table index is an int; the grid must stay within it.
        const int64_t nx = axisCount(header[MaxDx], header[StepDx]);
        const int64_t ny = axisCount(header[MaxDy], header[StepDy]);
        const int64_t nt = axisCount(header[MaxTheta], header[StepTheta]);
        usable = nx <= INT_MAX && ny <= INT_MAX && nt <= INT_MAX && nx * nt <= INT_MAX && nx * nt * ny <= INT_MAX;
    }
    if (!usable)
        PANO_LOG_ERROR(L"%S(): The motion table parameters are not usable.", caller);
    return usable;
}

unsigned CPanoTable::GetTableCount() const
{
    return unsigned(axisCount(header[MaxTheta], header[StepTheta]) * axisCount(header[MaxDy], header[StepDy]) *
                    axisCount(header[MaxDx], header[StepDx]));
}

std::size_t CPanoTable::GetTableBytes() const
{
    return 2 * std::size_t(header[RoiWidth]) * std::size_t(header[RoiHeight]);
}

std::size_t CPanoTable::GetChunkBytes() const
{
    const std::size_t tableBytes = GetTableBytes();
    const std::size_t share = GetTableCount() * tableBytes / std::max(divisor, 1u);
    return (share + tableBytes - 1) / tableBytes * tableBytes;
}

uint8_t* CPanoTable::GetAddress(std::size_t offset) const
{
    const std::size_t chunkBytes = GetChunkBytes();
    const std::size_t which = offset / chunkBytes;
    if (which >= chunks.size())
        return nullptr;
    return chunks[which] + offset % chunkBytes;
}

void CPanoTable::ReleaseChunks()
{
    for (uint8_t* chunk : chunks)
        allocator->Release(chunk);
    chunks.clear();
}

bool CPanoTable::CreateTableStructure(const StartCallback& start, const StepCallback& step)
{
    if (start)
        start(0, int(GetTableCount()));
    if (exists) {
        PANO_LOG_ERROR(L"CreateTableStructure(): Attempt to create a table when a table already exists.");
        DestroyTheTable();
        return false;
    }
    if (!AllocateMotionTablePtr(GetTableCount())) {
        ReleaseChunks();
        return false;
    }
    const std::size_t tableBytes = GetTableBytes();
    std::size_t k = 0;
    for (int64_t dy = -header[MaxDy]; dy <= header[MaxDy]; dy += header[StepDy])
        for (int64_t dx = -header[MaxDx]; dx <= header[MaxDx]; dx += header[StepDx])
            for (int64_t dt = -header[MaxTheta]; dt <= header[MaxTheta]; dt += header[StepTheta]) {
                FillTable(reinterpret_cast<uint16_t*>(GetAddress(k * tableBytes)), int(dx), int(dy), int(dt));
                ++k;
                if (step)
                    step();
            }
    exists = true;
    return true;
}

void CPanoTable::FillTable(uint16_t* table, int dx, int dy, int dTheta) const
{
    // The same rotation the registration later composes with, so that a
    // registered motion and the drawn panorama agree.
    double m[9];
    MAT_GenerateRotationMatrix(dx, dy, dTheta, m);
    const int w = header[RoiWidth];
    const int h = header[RoiHeight];
    const int cx = w >> 1;
    const int cy = h >> 1;
    // The two rows of the product that place a pixel, summed in the order
    // MAT_MatrixVectorProduct sums them (the same bits), without a call and
    // its checks per pixel: a default table maps 175 million of them.
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) {
            const double x = double(j - cx);
            const double y = double(i - cy);
            double across = 0.0;
            across += m[0] * x;
            across += m[1] * y;
            across += m[2] * 1.0;
            double down = 0.0;
            down += m[3] * x;
            down += m[4] * y;
            down += m[5] * 1.0;
            const double r = cx + across;
            const double t = cy + down;
            uint16_t entry = kOutside;
            if (r > 0 && r < w && t > 0 && t < h)
                entry = uint16_t(int(t) * w + int(r));
            *table++ = entry;
        }
}

bool CPanoTable::AllocateMotionTablePtr(unsigned tableCount)
{
    const std::size_t total = GetTableBytes() * tableCount;
    divisor = 1;
    std::size_t missing = total;
    while (total > 0) {
        ReleaseChunks();
        const std::size_t chunkSize = GetChunkBytes();
        const std::size_t chunkCount = (total + chunkSize - 1) / chunkSize;
        missing = total;
        for (std::size_t c = 0; c < chunkCount; ++c) {
            const std::size_t bytes = std::min(chunkSize, missing);
            void* chunk = allocator->Allocate(bytes);
            if (!chunk)
                break;
            chunks.push_back(static_cast<uint8_t*>(chunk));
            missing -= bytes;
        }
        if (missing == 0)
            return chunks.size() == chunkCount;
        divisor *= 2;
        if (missing % divisor != 0)
            break;
    }
    PANO_LOG_ERROR(L"AllocateMotionTablePtr(): Insufficient memory for motion table.\nRequired Memory: %dMB",
                   int(missing >> 20));
    return false;
}

bool CPanoTable::CheckTable(const uint16_t* table) const
{
    const int64_t pixels = int64_t(header[RoiWidth]) * header[RoiHeight];
    return std::all_of(table, table + pixels, [pixels](uint16_t e) { return e == kOutside || e < pixels; });
}

bool CPanoTable::LoadTable(const std::wstring& path, int* out, bool verify)
{
    if (exists) {
        PANO_LOG_ERROR(L"LoadTable(): Attempt to load a table when a table already exists.");
        return false;
    }
    FilePtr file(std::fopen(platform::toUtf8(path).c_str(), "rb"));
    if (!file) {
        PANO_LOG_ERROR(L"LoadTable(): Unable to load the requested table file.");
        return false;
    }
    int32_t read[ParamCount];
    if (std::fread(read, 1, kHeaderBytes, file.get()) != kHeaderBytes) {
        PANO_LOG_ERROR(L"LoadTable(): fread() did not complete properly.");
        return false;
    }
    std::memcpy(header, read, sizeof(header));
    std::memcpy(out, header, sizeof(header));
    // A damaged header must not decide how much is allocated or read.
    if (int64_t(header[RoiWidth]) * header[RoiHeight] >= kPixelLimit) {
        PANO_LOG_ERROR(L"LoadTable(): RROI has too many pixels.");
        return false;
    }
    if (!HeaderUsable("LoadTable"))
        return false;
    // The file must hold the tables its header announces before they size
    // anything: a damaged 44-byte file could otherwise ask for hundreds of
    // megabytes.
    std::size_t missing = 0;
    struct stat info {};
    if (__builtin_mul_overflow(GetTableBytes(), GetTableCount(), &missing) || ::fstat(::fileno(file.get()), &info) != 0
        || static_cast<std::uint64_t>(info.st_size) - kHeaderBytes < missing) {
        PANO_LOG_ERROR(L"LoadTable(): the file is shorter than its tables.");
        return false;
    }
    if (!AllocateMotionTablePtr(GetTableCount()))
        return false;
    const std::size_t chunkSize = GetChunkBytes();
    for (uint8_t* chunk : chunks) {
        const std::size_t bytes = std::min(chunkSize, missing);
        if (std::fread(chunk, 1, bytes, file.get()) != bytes) {
            PANO_LOG_ERROR(L"LoadTable(): fread() did not complete properly.");
            return false;
        }
        missing -= bytes;
    }
    if (verify) {
        const std::size_t tableBytes = GetTableBytes();
        for (std::size_t k = 0; k < GetTableCount(); ++k)
            if (!CheckTable(reinterpret_cast<const uint16_t*>(GetAddress(k * tableBytes)))) {
                PANO_LOG_ERROR(L"LoadTable(): TableB failed integrity check.");
                return false;
            }
    }
    exists = true;
    return true;
}

bool CPanoTable::SaveToDisk(const std::wstring& path)
{
    if (!exists) {
        PANO_LOG_ERROR(L"SaveToDisk(): No table exists to save.");
        return false;
    }
    FilePtr file(std::fopen(platform::toUtf8(path).c_str(), "wb"));
    if (!file) {
        PANO_LOG_ERROR(L"SaveToDisk(): Unable to open the requested file to save the motion table.");
        return false;
    }
    bool complete = std::fwrite(header, 1, kHeaderBytes, file.get()) == kHeaderBytes;
    const std::size_t chunkSize = GetChunkBytes();
    std::size_t missing = GetTableBytes() * GetTableCount();
    for (std::size_t c = 0; complete && c < chunks.size(); ++c) {
        const std::size_t bytes = std::min(chunkSize, missing);
        complete = std::fwrite(chunks[c], 1, bytes, file.get()) == bytes;
        missing -= bytes;
    }
    // Buffered bytes that cannot reach the disk show only at close.
    complete = std::fclose(file.release()) == 0 && complete;
    if (!complete) {
        PANO_LOG_ERROR(L"SaveToDisk(): fwrite() did not complete.");
        return false;
    }
    return true;
}

bool CPanoTable::GetTableAddress(int dx, int dy, int dTheta, const uint16_t** address)
{
    *address = nullptr;
    if (!exists) {
        PANO_LOG_ERROR(L"GetTableAddress(): No table exists.");
        return false;
    }
    if (dx > header[MaxDx] || dy > header[MaxDy] || dTheta > header[MaxTheta] || dx < -header[MaxDx] ||
        dy < -header[MaxDy] || dTheta < -header[MaxTheta]) {
        PANO_LOG_ERROR(L"GetTableAddress(): Requested table index (delta x/y/theta) out of bounds.");
        return false;
    }
    const int64_t ix = (int64_t(dx) + header[MaxDx]) / header[StepDx];
    const int64_t iy = (int64_t(dy) + header[MaxDy]) / header[StepDy];
    const int64_t it = (int64_t(dTheta) + header[MaxTheta]) / header[StepTheta];
    const int64_t nx = axisCount(header[MaxDx], header[StepDx]);
    const int64_t nt = axisCount(header[MaxTheta], header[StepTheta]);
    const int64_t index = (iy * nx + ix) * nt + it;
    if (index < 0 || index >= int64_t(GetTableCount())) {
        PANO_LOG_ERROR(L"GetTableAddress(): Computed table index (WhichTable) out of bounds.");
        return false;
    }
    const uint8_t* start = GetAddress(std::size_t(index) * GetTableBytes());
    if (reinterpret_cast<uintptr_t>(start) % 2 != 0) {
        PANO_LOG_ERROR(L"GetTableAddress(): Table start address not a multiple of 2.");
        return false;
    }
    *address = reinterpret_cast<const uint16_t*>(start);
    return true;
}

bool CPanoTable::DestroyTheTable()
{
    if (!exists) {
        PANO_LOG_ERROR(L"DestroyTheTable(): Attempt to destroy the table when no table exists.");
        return false;
    }
    ReleaseChunks();
    exists = false;
    return true;
}

bool CPanoTable::GetParams(int* out)
{
    if (!exists) {
        PANO_LOG_ERROR(L"GetParams(): Attempt to get table parameters when no table exists.");
        return false;
    }
    std::memcpy(out, header, sizeof(header));
    return true;
}
