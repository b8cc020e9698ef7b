// The display base's cine blocks: holding them, replaying one frame for cine
// review, and copying, saving and loading them.
#include "Display/CDisplay.h"
#include "Display/CineFrames.h"

#include "foundation/CriticalSectionLock.h"
#include "platform/FileName.h"
#include "platform/Utf8.h"
#include "platform/WideFormat.h"
#include "platform/gui/CClientDC.h"
#include "widgets/CThumbNailer.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// The first file (in name order) whose name starts with namePrefix in the
// folder of base; empty when there is none.
std::wstring findFirstFile(const std::wstring& base, const std::wstring& namePrefix)
{
    namespace fs = std::filesystem;
    // A base without a folder part gives an empty path here, and the search then uses the current
    // directory.
    const fs::path folder = platform::toPath(base).parent_path();
    const std::string prefix = platform::toUtf8(namePrefix);
    std::error_code error;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error);
    std::vector<fs::path> matches;
    // Errors go into the code instead of being thrown. A folder that is missing or cannot be read
    // ends the loop, and the search works with what was found so far.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name == "." || name == ".." || name.compare(0, prefix.size(), prefix) != 0
            || !platform::listedName(it->path().filename()))
            continue;
        std::error_code statError;
        if (!it->is_directory(statError))
            matches.push_back(it->path());
    }
    if (matches.empty())
        return {};
    // Directory iteration has no defined order, so the smallest path is picked to give the same
    // file each time.
    return platform::fromPath(*std::min_element(matches.begin(), matches.end()));
}

} // namespace

// The smallest count of all blocks, so that a frame number below it exists in each of them: blocks
// of 120 and 118 frames give 118. The -1 marks that no block has been looked at yet.
int CDisplay::GetFrameCount()
{
    if (m_cineBlocks.empty())
        return 0;
    int count = -1;
    for (auto& [kind, block] : m_cineBlocks) {
        CriticalSectionLock lock(block->GetCriticalSection());
        const int frames = block->GetFrameCount();
        count = count < 0 ? frames : std::min(count, frames);
    }
    return std::max(count, 0);
}

// Only the first block is asked; the flag has no effect here.
int CDisplay::GetMaxCineFrames(bool)
{
    if (m_cineBlocks.empty())
        return 0;
    return static_cast<int>(m_cineBlocks.front().second->GetMaxFrames());
}

void CDisplay::ClearCineBlocks()
{
    for (auto& [kind, block] : m_cineBlocks) {
        CriticalSectionLock lock(block->GetCriticalSection());
        block->Erase();
    }
}

// The display becomes the owner. m_cineBlocks keeps a plain pointer for use and m_ownedCineBlocks
// keeps the object alive, so the pointer has to be taken before the move. A null block is ignored.
void CDisplay::TakeCineBlock(uData kind, std::unique_ptr<CineBlock> block)
{
    if (!block)
        return;
    m_cineBlocks.emplace_back(kind, block.get());
    m_ownedCineBlocks.push_back(std::move(block));
}

// The plain pointers go before the objects they point to. Blocks that came from LoadCineBlocks are
// only forgotten here, as their owner is the caller's list.
void CDisplay::RemoveCineBlocks()
{
    m_cineBlocks.clear();
    m_ownedCineBlocks.clear();
    m_currentFrames[0] = m_currentFrames[1] = kNoFrame;
    OnRemoveCineBlocks();
}

// Gives the target its own copies of the frames first to last, both included. A range with no
// frames, such as 10 to 9, fails. Blocks copied before a failure stay with the target.
bool CDisplay::CopyCineBlocks(CDisplay* target, int first, int last)
{
    if (!target)
        return false;
    for (auto& [kind, block] : m_cineBlocks) {
        AdjustCineMinMax(first, last);
        if (last - first + 1 <= 0 || first < 0)
            return false;
        std::unique_ptr<CineBlock> copy;
        {
            CriticalSectionLock lock(block->GetCriticalSection());
            copy = CineBlock::Duplicate(*block, static_cast<unsigned>(first), static_cast<unsigned>(last));
        }
        if (!copy)
            return false;
        target->TakeCineBlock(kind, std::move(copy));
    }
    return true;
}

// Keys are the display's id and the block's position, so the second block of id "b" is stored as
// "b.1". LoadCineBlocks looks for files by the same numbering.
void CDisplay::SaveCineBlocks(SavedCineBlocks& out)
{
    const std::wstring id = platform::fromUtf8(m_info.m_id);
    for (std::size_t n = 0; n < m_cineBlocks.size(); ++n) {
        auto& [kind, block] = m_cineBlocks[n];
        const std::wstring key = platform::wformat(L"%s.%d", id.c_str(), static_cast<int>(n));
        std::unique_ptr<CineBlock> copy;
        {
            CriticalSectionLock lock(block->GetCriticalSection());
            // An empty block is stored as a null copy with its kind, which keeps the numbering
            // intact. Without the test, frames - 1 would turn into a huge unsigned number.
            const int frames = block->GetFrameCount();
            if (frames > 0)
                copy = CineBlock::Duplicate(*block, 0, static_cast<unsigned>(frames - 1));
        }
        out[key] = std::make_pair(kind, std::move(copy));
    }
}

// Ownership of the loaded blocks goes to out, while the display keeps plain pointers to them. The
// caller must keep out alive for as long as the display uses its blocks.
void CDisplay::LoadCineBlocks(const std::wstring& prefix, std::vector<std::unique_ptr<CineBlock>>& out)
{
    m_cineBlocks.clear();
    m_ownedCineBlocks.clear();
    const std::wstring base = prefix + platform::fromUtf8(m_info.m_id);
    const std::wstring baseName = platform::fromPath(platform::toPath(base).filename());
    // Stops at the first number that has no file or does not load: with files 0, 1 and 3, two
    // blocks are loaded.
    for (int n = 0;; ++n) {
        const std::wstring path = findFirstFile(base, platform::wformat(L"%s.%d", baseName.c_str(), n));
        if (path.empty())
            return;
        auto [kind, block] = CineBlock::Load(path.c_str(), CThumbNailer::IsResearchFile(CString(path)));
        if (!block)
            return;
        m_cineBlocks.emplace_back(kind, block.get());
        out.push_back(std::move(block));
    }
}

void CDisplay::GetPreProcessFrame(const unsigned char*& data, int frame, int blockIndex, int& lineSize,
                                  int& lineCount)
{
    // Does not wait for a running pass. If the mutex is taken, the output arguments stay as the
    // caller set them; a bad index or frame instead gives null data and zero sizes.
    std::unique_lock<std::recursive_mutex> lock(m_processMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    data = nullptr;
    lineSize = lineCount = 0;
    if (blockIndex < 0 || static_cast<std::size_t>(blockIndex) >= m_cineBlocks.size() || frame < 0)
        return;
    CineBlock& block = *m_cineBlocks[static_cast<std::size_t>(blockIndex)].second;
    CriticalSectionLock blockLock(block.GetCriticalSection());
    data = block.GetData(static_cast<unsigned>(frame));
    lineSize = static_cast<int>(block.GetLineSize());
    lineCount = static_cast<int>(block.GetNumLines());
}

// Puts the first two blocks on the given frame. m_currentFrames receives the frame the block
// reports afterwards, not the one asked for.
void CDisplay::SetupCineBlocks(int frame, int pending)
{
    m_dropped = 0;
    for (std::size_t i = 0; i < m_cineBlocks.size() && i < 2; ++i) {
        CineBlock& block = *m_cineBlocks[i].second;
        CriticalSectionLock lock(block.GetCriticalSection());
        block.SetFrame(frame);
        m_currentFrames[i] = block.GetCurrentFrame();
        m_pendingFrames[i] = pending;
    }
}

// With persistence, earlier frames are run through Process first so that the result builds up as
// it did live. For frame 10 and a persistence of 3, the blocks go back to 7, frames 7, 8 and 9 are
// processed, and then frame 10.
bool CDisplay::ProcessFrame(int frame, bool persistence, bool remember, bool)
{
    // Stored before any check, so the number is kept even if this call shows nothing.
    if (remember)
        m_cineFrame = frame;
    const int count = GetFrameCount();
    if (count <= 0 || frame >= count)
        return true;
    // If another pass holds the mutex, this frame is skipped rather than waited for, and the
    // result is still true.
    std::unique_lock<std::recursive_mutex> lock(m_processMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return true;
    const bool replay = persistence && GetPersistence() != 0;
    int steps = GetPersistence();
    for (std::size_t i = 0; i < m_cineBlocks.size(); ++i) {
        CineBlock& block = *m_cineBlocks[i].second;
        CriticalSectionLock blockLock(block.GetCriticalSection());
        // A frame of -1 leaves the blocks where they are and processes their current frame.
        if (frame != -1)
            block.SetFrame(frame);
        // Decrement returns the number of steps to use, which is handed on to the next block and
        // then sets the length of the replay.
        if (replay)
            steps = block.Decrement(steps);
        if (i < 2)
            m_currentFrames[i] = block.GetCurrentFrame();
    }
    for (int step = 0; replay && step < steps; ++step) {
        Process();
        for (std::size_t i = 0; i < m_cineBlocks.size(); ++i) {
            CineBlock& block = *m_cineBlocks[i].second;
            CriticalSectionLock blockLock(block.GetCriticalSection());
            block.Increment(1);
            if (i < 2)
                m_currentFrames[i] = block.GetCurrentFrame();
        }
    }
    StartTiming(TIMER_PROCESS);
    // The requested frame itself. Only this pass is timed, not the replay before it.
    Process();
    EndTiming(TIMER_PROCESS);
    // Released before drawing, so that the next pass need not wait for the window.
    lock.unlock();
    StartTiming(TIMER_DRAW);
    if (GetSafeHwnd()) {
        CClientDC dc(this);
        Draw(&dc);
    }
    SendSecondaryImages(false);
    return true;
}
