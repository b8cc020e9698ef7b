/*
 * Routes calls by board number to the installed AnalogInputBoard objects and checks arguments
 * before passing them on. The boards and the library-wide settings live in one static Library
 * behind a mutex. The lock covers only the lookup, so a slow board does not hold up calls to
 * others.
 */
#include "platform/AnalogInput.h"

#include <map>
#include <mutex>

namespace platform {

namespace {

struct Library {
    std::mutex lock;
    std::map<int, std::shared_ptr<AnalogInputBoard>> boards;
    float revision = 0.0f;
    int reporting = 0;
    int handling = 0;
};

Library& library()
{
    static Library instance;
    return instance;
}

// Returns a shared reference, so a board that is removed or replaced during a call lives until
// that call ends.
std::shared_ptr<AnalogInputBoard> boardOf(int board)
{
    Library& lib = library();
    std::lock_guard<std::mutex> guard(lib.lock);
    const auto found = lib.boards.find(board);
    return found == lib.boards.end() ? nullptr : found->second;
}

} // namespace

int AnalogInput::declareRevision(float revision)
{
    Library& lib = library();
    std::lock_guard<std::mutex> guard(lib.lock);
    lib.revision = revision;
    return kNoError;
}

float AnalogInput::declaredRevision()
{
    Library& lib = library();
    std::lock_guard<std::mutex> guard(lib.lock);
    return lib.revision;
}

int AnalogInput::setErrorHandling(int reporting, int handling)
{
    Library& lib = library();
    std::lock_guard<std::mutex> guard(lib.lock);
    lib.reporting = reporting;
    lib.handling = handling;
    return kNoError;
}

int AnalogInput::getIOStatus(int board, int16_t* status, long* count, long* index, int function)
{
    const auto device = boardOf(board);
    if (!device)
        return kBadBoard;
    // An unknown board is reported before bad arguments, so kBadBoard wins when both apply.
    if (!status || !count || !index || function != kAnalogInput)
        return kBadArgument;
    return device->ioStatus(*status, *count, *index);
}

int AnalogInput::scan(int board, int lowChannel, int highChannel, long count, long* rate, int range, double* ring,
                      int options)
{
    const auto device = boardOf(board);
    if (!device)
        return kBadBoard;
    if (!rate || !ring || count <= 0 || *rate <= 0 || lowChannel < 0 || highChannel < lowChannel)
        return kBadArgument;
    // *rate goes in by reference, so a rate adjusted by the board appears in the caller's
    // variable.
    return device->startScan(lowChannel, highChannel, count, *rate, range, ring, options);
}

int AnalogInput::stopBackground(int board, int function)
{
    const auto device = boardOf(board);
    if (!device)
        return kBadBoard;
    if (function != kAnalogInput)
        return kBadArgument;
    return device->stopScan();
}

void AnalogInput::installBoard(int board, std::shared_ptr<AnalogInputBoard> device)
{
    Library& lib = library();
    std::lock_guard<std::mutex> guard(lib.lock);
    // Installing under a number in use replaces the earlier board without stopping its scan;
    // removing an unknown number does nothing.
    if (device)
        lib.boards[board] = std::move(device);
    else
        lib.boards.erase(board);
}

} // namespace platform
