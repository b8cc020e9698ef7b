#pragma once

#include "platform/OaLinkRecords.h"

// The process-wide link between the opto-acoustic controller and the
// system: its two colour tables, one live-frame callback, the replay-frame
// callbacks and the status callback. The controller takes one frame
// callback only, so the manager registers its own dispatcher there while
// any live or replay callback is set.
namespace Optoacoustic {

using FrameCallback = bool (*)(void* context, oaFrameData* frame, uchar* bits);
using StatusCallback = bool (*)(void* context, oaStatusMsg kind, char* data);

constexpr int kColorTableSize = 4096;

// Builds both colour tables (replacing earlier ones) and hands them to the
// controller; destroy withdraws them from the controller but keeps them.
void init();
void destroy();
RGBQUAD* getOAColorTableHG();
RGBQUAD* getOAColorTableOX();

// The lock of the frame callbacks lives from initCallbacks to
// resetCallbacks; outside that span the callbacks are handled unlocked.
void initCallbacks();
void resetCallbacks();

// Each answers false when the controller refused the change; the manager
// keeps its own state changed even then.
bool setLiveCallback(FrameCallback callback, void* context);
bool removeLiveCallback(FrameCallback callback, void* context);
// The controller echoes replay ids in 32 bits, so only those are compared.
bool setReplayCallback(FrameCallback callback, void* context, long replayId);
bool removeReplayCallback(void* context);
bool setStatusCallback(StatusCallback callback, void* context);
bool removeStatusCallback(void* context);

} // namespace Optoacoustic
