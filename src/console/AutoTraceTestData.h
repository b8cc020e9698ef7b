#pragma once

#include "sysutil/MemoryBlock.h"
#include "sysutil/uFileHeader.h"

#include <cstdint>
#include <string>

// Recorded B frames read from a cine data file, which the auto-trace pages
// show and inject in place of live images: the file's 76-byte header, then
// the frames back to back, each width x height 32-bit pixels and, for
// pre-processed B data, four extra words.
class AutoTraceTestData {
public:
    static constexpr int kPreProcessedExtraWords = 4;

    // False, holding nothing, for a missing or short file, a header without
    // frames or sizes, or fewer frame bytes than the header announces.
    bool Load(const std::wstring& path);
    void Clear();

    bool IsLoaded() const { return m_frames.Ptr() != nullptr; }
    int GetWidth() const { return m_header.word[uFileHeader::Lines]; }
    int GetHeight() const { return m_header.word[uFileHeader::Samples]; }
    int GetFrameCount() const { return m_header.word[uFileHeader::FrameCount]; }
    int GetExtraWords() const { return m_extraWords; }
    int GetCurrentFrame() const { return m_currentFrame; }
    const uFileHeader& GetHeader() const { return m_header; }
    // The 32-bit pixels of frame k; null out of range or when nothing is loaded.
    unsigned char* GetFrame(int k) const;

private:
    uFileHeader m_header;
    MemoryBlock m_frames;
    int m_currentFrame = 0;
    int m_extraWords = 0;
};
