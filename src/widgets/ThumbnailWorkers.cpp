#include "widgets/ThumbnailWorkers.h"

#include "platform/WorkerPool.h"
#include "platform/WorkerThread.h"
#include "platform/Window.h"
#include "sysutil/kvzLogger.h"
#include "widgets/CThumbNailer.h"
#include "widgets/GdiThumbnail.h"

#include <exception>

namespace {

// Never destroyed: the application object shuts it down when the library
// unloads, which may come after the statics of this source are gone.
platform::WorkerPool& thumbnailPool()
{
    static auto* const pool = new platform::WorkerPool(0, platform::WorkerThread::kPriorityIdle);
    return *pool;
}

} // namespace

namespace ThumbnailWorkers {

unsigned MakeThumbnail(ThumbnailRequest* request)
{
    if (!request)
        return 1;
    std::unique_ptr<ThumbnailRequest> owned(request);
    if (!platform::isWindow(owned->target))
        return 1;
    std::unique_ptr<GdiThumbnail> thumbnail;
    if (!owned->path.IsEmpty()) {
        try {
            thumbnail = std::make_unique<GdiThumbnail>(CThumbNailer::GetGdiThumbnail(owned->path, SIZE{0, 0}));
        } catch (...) {
            kvzLogger::kvzLogHelper(__FILE__, "MakeThumbnail", __LINE__, kvzLogger::LOG_ERROR, 0)(
                L"Could not create thumbnail for path %s", owned->path.str().c_str());
            thumbnail.reset();
        }
    }
    if (platform::postMessage(owned->target, WM_THUMBNAIL_READY, reinterpret_cast<WPARAM>(owned.get()),
                              reinterpret_cast<LPARAM>(thumbnail.get()))) {
        owned.release();
        thumbnail.release();
    }
    return 0;
}

bool Start(std::unique_ptr<ThumbnailRequest> request)
{
    return thumbnailPool().submit([request = std::move(request)]() mutable { MakeThumbnail(request.release()); });
}

void Shutdown()
{
    thumbnailPool().shutdown();
}

} // namespace ThumbnailWorkers
