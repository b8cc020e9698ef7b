#pragma once

#include "widgets/ThumbnailRequest.h"

#include <memory>

// The thumbnail loads of the image collections run on a few worker threads
// of the library at the idle priority, as many as the machine has hardware
// threads, so that imaging and the user interface keep the processor. The
// workers are joined when the library unloads.
namespace ThumbnailWorkers {

// Makes the thumbnail of the request's path at the request's size and posts it
// to the request's window, which then owns request and thumbnail; frees
// both itself when the window is gone. 1 for a null request or a window
// that is gone before the thumbnail is made, else 0.
unsigned MakeThumbnail(ThumbnailRequest* request);

// Runs MakeThumbnail of the request on a worker. False when no worker
// takes it (none is open): the request is then freed.
bool Start(std::unique_ptr<ThumbnailRequest> request);

// The library's application object opens the workers when it starts and
// closes them when it ends; the last close drops the loads not started
// and waits for the running ones, and starts are refused from then on.
void Open();
void Close();

// Drops the loads not started and waits for the running ones; later starts
// run on fresh workers. Thumbnails are drawn with Qt, which must not be
// drawing when the application object ends, and the library unloads only
// after that: the application object's destructor runs this.
void Stop();

} // namespace ThumbnailWorkers
