/*
 * Runs thumbnail loads on a pool of idle-priority workers and posts each result to the window that
 * asked for it. Open and Close count their callers, and the pool exists while that count is above
 * zero; Stop swaps a running pool for a fresh one. These and Start work under one mutex, which
 * MakeThumbnail, running on a worker, does not take.
 */
#include "widgets/ThumbnailWorkers.h"

#include "platform/WorkerPool.h"
#include "platform/WorkerThread.h"
#include "platform/Window.h"
#include "sysutil/kvzLogger.h"
#include "widgets/CThumbNailer.h"
#include "widgets/GdiThumbnail.h"

#include <QCoreApplication>

#include <mutex>

namespace {

// The pool while the workers are open. Never destroyed itself: the
// application object closes the workers when the library unloads, which
// may come after the statics of this source are gone.
struct ThumbnailPool {
    std::mutex mutex;
    int opened = 0;
    std::unique_ptr<platform::WorkerPool> pool;
    // The application object whose end stops the running thumbnails.
    const QCoreApplication* watched = nullptr;
};

ThumbnailPool& thumbnailPool()
{
    static auto* const workers = new ThumbnailPool;
    return *workers;
}

std::unique_ptr<platform::WorkerPool> newPool()
{
    return std::make_unique<platform::WorkerPool>(0, platform::WorkerThread::kPriorityIdle);
}

} // namespace

namespace ThumbnailWorkers {

unsigned MakeThumbnail(ThumbnailRequest* request)
{
    if (!request)
        return 1;
    // Owned from here on, so the early return below frees the request.
    std::unique_ptr<ThumbnailRequest> owned(request);
    if (!platform::isWindow(owned->target))
        return 1;
    std::unique_ptr<GdiThumbnail> thumbnail;
    if (!owned->path.IsEmpty()) {
        // A picture that fails is still posted, with a null thumbnail, so the receiver learns that
        // the load has ended.
        try {
            thumbnail = std::make_unique<GdiThumbnail>(CThumbNailer::GetGdiThumbnail(owned->path, owned->size));
        } catch (...) {
            kvzLogger::kvzLogHelper(__FILE__, "MakeThumbnail", __LINE__, kvzLogger::LOG_ERROR, 0)(
                L"Could not create thumbnail for path %s", owned->path.str().c_str());
            thumbnail.reset();
        }
    }
    if (platform::postMessage(owned->target, WM_THUMBNAIL_READY, reinterpret_cast<WPARAM>(owned.get()),
                              reinterpret_cast<LPARAM>(thumbnail.get()))) {
        // Given up only after a successful post; otherwise both are freed here. The receiver may
        // already have deleted them, and release does not touch the objects.
        owned.release();
        thumbnail.release();
    }
    return 0;
}

bool Start(std::unique_ptr<ThumbnailRequest> request)
{
    ThumbnailPool& workers = thumbnailPool();
    std::lock_guard lock(workers.mutex);
    // Qt runs the routine when the application object is destroyed. Stop clears watched, so a
    // later application object is registered anew.
    if (const QCoreApplication* application = QCoreApplication::instance();
        application && workers.watched != application) {
        workers.watched = application;
        qAddPostRoutine(Stop);
    }
    return workers.pool &&
           workers.pool->submit([request = std::move(request)]() mutable { MakeThumbnail(request.release()); });
}

void Open()
{
    ThumbnailPool& workers = thumbnailPool();
    std::lock_guard lock(workers.mutex);
    if (workers.opened++ == 0)
        workers.pool = newPool();
}

void Close()
{
    std::unique_ptr<platform::WorkerPool> closing;
    {
        ThumbnailPool& workers = thumbnailPool();
        std::lock_guard lock(workers.mutex);
        // A Close without an Open is ignored, and the count never drops below zero.
        if (workers.opened == 0 || --workers.opened > 0)
            return;
        // Moved out so that the wait for the workers happens after the mutex is released.
        closing = std::move(workers.pool);
    }
    // Joins the workers; a request that never ran is freed with its job.
    closing.reset();
}

void Stop()
{
    ThumbnailPool& workers = thumbnailPool();
    std::lock_guard lock(workers.mutex);
    workers.watched = nullptr;
    if (workers.pool) {
        // The mutex is held through the wait, so a Start in the meantime gets the fresh pool. A
        // job that took this mutex would block the wait for ever.
        workers.pool->shutdown();
        workers.pool = newPool();
    }
}

} // namespace ThumbnailWorkers
