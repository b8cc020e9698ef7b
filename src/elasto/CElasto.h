#pragma once

#include <atomic>

// The elastography library's process-wide state that the display zones may
// read at any time.
class CElasto {
public:
    CElasto() = delete;

    // The compression quality of the current elastography frames in percent
    // (0 to 100). The processing side writes it from its own thread, the
    // zones poll it on the GUI thread.
    static std::atomic<int> m_compression;
};
