#pragma once

#include "Panoramic/PanoChunkAllocator.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// For every candidate in-plane motion (dx, dy, dθ) of the panoramic search, a
// table that tells for each ROI pixel of the current frame which ROI pixel of
// the reference frame it lands on (0xFFFF: outside). Built once and kept in
// "MotionTable.dat": 44 bytes of header (11 int32), then every table in index
// order (dy slowest, dx next, dθ fastest).
class CPanoTable {
public:
    // The 11 integers of the header, in file order.
    enum Param : int {
        SearchRangeX,
        SearchRangeY,
        SearchRangeTheta,
        RoiWidth,
        RoiHeight,
        MaxDx,
        StepDx,
        MaxDy,
        StepDy,
        MaxTheta,
        StepTheta,
        ParamCount
    };
    static constexpr uint16_t kOutside = 0xFFFF;

    using StartCallback = std::function<void(int, int)>;
    using StepCallback = std::function<void()>;

    CPanoTable();
    explicit CPanoTable(CPanoChunkAllocator& allocator);
    ~CPanoTable();
    CPanoTable(const CPanoTable&) = delete;
    CPanoTable& operator=(const CPanoTable&) = delete;

    // params: 11 int32 in header order. start(0, table count) before the
    // first table, step() after each.
    bool CreateTable(const int* params, const StartCallback& start = {}, const StepCallback& step = {});
    // out receives the file's header as soon as it is read, even when the
    // load then fails. verify checks every entry of every table.
    bool LoadTable(const std::wstring& path, int* out, bool verify);
    bool SaveToDisk(const std::wstring& path);
    // The first entry of the motion's table. A motion between grid points
    // takes the grid point below it.
    bool GetTableAddress(int dx, int dy, int dTheta, const uint16_t** address);
    bool DestroyTheTable();
    bool GetParams(int* out);

    bool Exists() const { return exists; }
    // How many parts the last allocation aimed at.
    unsigned Divisor() const { return divisor; }
    std::size_t ChunkCount() const { return chunks.size(); }

private:
    bool CreateTableStructure(const StartCallback& start, const StepCallback& step);
    bool AllocateMotionTablePtr(unsigned tableCount);
    void FillTable(uint16_t* table, int dx, int dy, int dTheta) const;
    unsigned GetTableCount() const;
    std::size_t GetTableBytes() const;
    std::size_t GetChunkBytes() const;
    uint8_t* GetAddress(std::size_t offset) const;
    bool CheckTable(const uint16_t* table) const;
    // Whether the header describes a table that can be allocated and
    // indexed; logs why not.
    bool HeaderUsable(const char* caller) const;
    void ReleaseChunks();

    bool exists = false;
    int32_t header[ParamCount] = {};
    std::vector<uint8_t*> chunks;
    unsigned divisor = 1;
    CPanoChunkAllocator* allocator;
};
