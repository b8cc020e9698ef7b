#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// A second thread that takes a share of one caller's work, cut into chunks.
// run() offers the chunks to both threads, which take them one at a time as
// they come free, and returns once all are done, so whatever the chunks write
// is the caller's to read afterwards. The caller never waits for the helper to
// wake: chunks it has not taken by then are the caller's, so a busy machine
// costs no more than doing the work alone. The thread starts with the first
// run (when it cannot start, the caller does every chunk) and ends with the
// object. One caller at a time.
class HelperThread {
public:
    HelperThread() = default;
    ~HelperThread();
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    // Smaller work is not worth a hand-over: frames of fewer lines, images of
    // fewer pixels.
    static constexpr int kLeastLines = 32;
    static constexpr int kLeastPixels = 65536;

    // work(chunk, worker): worker is 0 on the caller's thread, 1 on the helper.
    template <typename Work>
    void run(int chunks, const Work& work)
    {
        offer(&work, chunks, [](const void* task, int chunk, int worker) {
            (*static_cast<const Work*>(task))(chunk, worker);
        });
        for (int chunk = m_next.fetch_add(1); chunk < chunks; chunk = m_next.fetch_add(1))
            work(chunk, 0);
        close();
    }

private:
    using Call = void (*)(const void* task, int chunk, int worker);
    void offer(const void* task, int chunks, Call call);
    // Waits for a chunk the helper is still doing.
    void close();
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    const void* m_task = nullptr;
    Call m_call = nullptr;
    int m_chunks = 0;
    std::atomic<int> m_next{0};
    std::uint64_t m_offer = 0; // counts offers, so the helper takes each once
    bool m_open = false;
    bool m_helping = false;
    bool m_stop = false;
    bool m_failed = false;
    std::thread m_thread;
};

// Calls work(chunk, worker) for chunks 0 to chunks - 1: shared with the helper
// when there is one, all on the caller's thread (worker 0) when not.
template <typename Work>
void shareWork(HelperThread* helper, int chunks, const Work& work)
{
    if (helper && chunks > 1) {
        helper->run(chunks, work);
        return;
    }
    for (int chunk = 0; chunk < chunks; ++chunk)
        work(chunk, 0);
}
