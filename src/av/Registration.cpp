/*
 * Sets FFmpeg up once per process and lets one codec open at a time. The mutex lives in g_record,
 * which is reached through codecLock(); that calls registerAll() first, so the record exists
 * before it is used. openCodec() also counts openings in progress for the test hooks.
 */
#include "av/Registration.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <QDebug>

#include <boost/thread/once.hpp>

#include <algorithm>
#include <atomic>
#include <memory>

namespace kvz::av {
namespace {

struct Record
{
    boost::mutex codecLock;
    bool networkReady = false;

    ~Record()
    {
        // Shuts down only a network start-up that succeeded.
        if (networkReady)
            avformat_network_deinit();
    }
};

// Lives from the first registration until the library is unloaded.
std::unique_ptr<Record> g_record;
boost::once_flag g_once = BOOST_ONCE_INIT;
std::atomic<int> g_runs{0};
std::atomic<int> g_inProgress{0};
std::atomic<int> g_peak{0};
std::function<void()> g_openingHook;

// FFmpeg's own diagnostics join the layer's on the Qt debug output.
void logToQt(void* object, int level, const char* format, va_list arguments)
{
    // FFmpeg's levels grow as messages matter less, and a custom callback has to apply the limit
    // itself.
    if (level > av_log_get_level())
        return;
    char line[1024];
    int printPrefix = 1;
    va_list copy;
    va_copy(copy, arguments);
    av_log_format_line2(object, level, format, copy, line, sizeof line, &printPrefix);
    va_end(copy);
    const QString text = QString::fromUtf8(line).trimmed();
    if (!text.isEmpty())
        qDebug().noquote() << text;
}

void registerOnce()
{
    av_log_set_callback(logToQt);
    auto record = std::make_unique<Record>();
    // FFmpeg 5 registers its codecs, formats and devices statically; what is
    // left to do once is the network start-up.
    record->networkReady = avformat_network_init() == 0;
    g_record = std::move(record);
    ++g_runs;
}

} // namespace

void registerAll()
{
    boost::call_once(g_once, registerOnce);
}

boost::unique_lock<boost::mutex> codecLock()
{
    registerAll();
    return boost::unique_lock<boost::mutex>(g_record->codecLock);
}

int openCodec(AVCodecContext* context, const AVCodec* codec, AVDictionary** options)
{
    const auto lock = codecLock();
    const int now = ++g_inProgress;
    int peak = g_peak.load();
    // A failed exchange reloads peak, so the loop ends once another thread has stored an equal or
    // higher value.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    if (g_openingHook)
        g_openingHook();
    const int result = avcodec_open2(context, codec, options);
    --g_inProgress;
    return result;
}

namespace testhooks {

int registrationRuns()
{
    return g_runs.load();
}

int peakOpeningsInProgress()
{
    return g_peak.load();
}

void setOpeningHook(std::function<void()> hook)
{
    // openCodec() reads the hook under this same lock. The mutex is not recursive, so a hook must
    // not open a codec or call codecLock().
    const auto lock = codecLock();
    g_openingHook = std::move(hook);
}

} // namespace testhooks
} // namespace kvz::av
