// Saves pictures as PNG files on a thread of its own, so that encoding and
// writing them never hold up the program's wait for the next image. It holds
// a few pictures at a time: one offered while it is full is dropped, and
// counted, never lost silently.
#pragma once

#include <QImage>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace lumbo_image {

class PictureSaver {
public:
    // `capacity`: pictures waiting at most (at least 1).
    explicit PictureSaver(int capacity = 4);
    // Saves what waits, then ends the thread.
    ~PictureSaver();
    PictureSaver(const PictureSaver&) = delete;
    PictureSaver& operator=(const PictureSaver&) = delete;

    // Queues the picture to be saved whole at `path`; false, counting it as
    // dropped, while the saver is full (unless `wait`: it then waits for
    // room) or after a save has failed.
    bool offer(QImage picture, std::filesystem::path path, bool wait = false);
    // Waits until every picture offered is saved or has failed.
    void drain();

    int saved();
    int dropped();
    // The first save that failed, as "cannot save PATH: REASON"; empty
    // while none has.
    std::string failure();

private:
    struct Job {
        QImage picture;
        std::filesystem::path path;
    };
    void run();

    const std::size_t m_capacity;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    bool m_busy = false;
    bool m_stop = false;
    int m_saved = 0;
    int m_dropped = 0;
    std::string m_failure;
    // A thread Qt knows as its own: the image writer keeps per-thread data,
    // which Qt frees only for threads it started.
    std::unique_ptr<QThread> m_thread;
};

} // namespace lumbo_image
