#pragma once

#include <boost/thread/mutex.hpp>

#include <functional>

struct AVCodecContext;
struct AVCodec;
struct AVDictionary;

namespace kvz::av {

// Runs FFmpeg's one-time set-up of the process (network start-up) at most
// once, whatever the number of threads calling at the same time.
void registerAll();

// The process-wide lock that serialises codec openings: FFmpeg's
// avcodec_open2 is not safe to run on two threads at once.
boost::unique_lock<boost::mutex> codecLock();

// avcodec_open2 under the codec lock, held for exactly that call.
int openCodec(AVCodecContext* context, const AVCodec* codec, AVDictionary** options);

// Test hooks: how often the one-time set-up ran, the most codec openings
// that were ever in progress at once, and a function run inside every
// opening (to widen the window a test watches).
namespace testhooks {
int registrationRuns();
int peakOpeningsInProgress();
void setOpeningHook(std::function<void()> hook);
} // namespace testhooks

} // namespace kvz::av
