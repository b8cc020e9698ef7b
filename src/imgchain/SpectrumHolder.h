#pragma once

#include <map>
#include <memory>

// The data of a scrolling strip display: numbered blocks that share one line
// count (the strip width) and one current line. Each block keeps a buffer of
// twice its visible size, so that scrolling moves a window instead of the data.
class SpectrumHolder
{
public:
    SpectrumHolder();
    ~SpectrumHolder();
    SpectrumHolder(const SpectrumHolder&) = delete;
    SpectrumHolder& operator=(const SpectrumHolder&) = delete;

    // The data pointer of block id, created (or re-created, contents lost)
    // unless it already has this line size and the store's line count. Null
    // when lineSize is 0 or memory runs out.
    unsigned char* AddBlock(int id, unsigned lineSize);
    unsigned char* GetBlock(int id) const;
    void ResetBlock(int id, int value) const;
    // Takes the source's line count and, when it has block id, a copy of
    // that block's visible lines.
    void CopyBlock(const SpectrumHolder& source, int id);
    // target[i] = mean of source[i - 4 .. i] for the current line and up to
    // four lines after it; both blocks hold one byte per line.
    void Average(int sourceId, int targetId) const;

    // Re-creates every block for n lines when n differs (contents lost); the
    // current line returns to 0. A count below 1 is refused.
    void SetLineCount(int n);
    int GetLineCount() const { return m_lineCount; }
    int GetCurrentLine() const { return m_currentLine; }
    const int* GetCurrentLinePtr() const { return &m_currentLine; }
    void SetCurrentLine(int line) { m_currentLine = line; }
    void IncCurrentLine();

    // Scrolls every block by n lines: visible line j then shows what line
    // j + n showed. |n| must stay below the line count for the rest to be
    // meaningful; any n leaves the windows inside their buffers.
    void ShiftData(int n) const;

private:
    struct SpectrumBlock;
    static std::unique_ptr<SpectrumBlock> makeBlock(int lineCount, unsigned lineSize);

    int m_lineCount = 1;
    int m_currentLine = 0;
    std::map<int, std::unique_ptr<SpectrumBlock>> m_blocks;
};
