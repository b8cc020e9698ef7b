#pragma once

#include <cstddef>
#include <cstdint>

// Facts about this process and machine, read from /proc with open and read
// into the caller's fixed buffers: everything here may run inside a signal
// handler (no allocation, no lock).
namespace platform {

// Up to size - 1 bytes, terminated; false when the file cannot be read.
bool readSmallFile(const char* path, char* buffer, size_t size);
// The number after "label:" at the start of a line of text; 0 when absent.
uint64_t procField(const char* text, const char* label);

// In bytes.
struct SystemMemory {
    uint32_t loadPercent = 0;
    uint64_t totalPhysical = 0, availablePhysical = 0;
    uint64_t totalSwap = 0, availableSwap = 0;
    uint64_t totalUserSpace = 0, availableUserSpace = 0;
};
bool readSystemMemory(SystemMemory& memory);

// The same fields as the memory statistics lines read; the kernel keeps no
// pool quotas per process, so those read 0.
struct ProcessMemoryFigures {
    uint64_t pageFaults = 0;
    uint64_t peakWorkingSet = 0, workingSet = 0;
    uint64_t peakPagedPool = 0, pagedPool = 0, peakNonPagedPool = 0, nonPagedPool = 0;
    uint64_t peakPagefile = 0, pagefile = 0, privateBytes = 0;
};
bool readProcessMemory(ProcessMemoryFigures& figures);

// The process id of a debugger or tracer attached to this process; 0 when none.
int tracerPid();

// Seconds since 1970 (UTC) at which this process started; 0 when unknown.
// Reads /proc/stat, which can be long: call it outside a handler.
double processStartTime();

// Copies size bytes at address; false when any of them cannot be read.
bool readMemory(uint64_t address, void* out, size_t size);

// One line of /proc/self/maps.
struct Mapping {
    uint64_t start = 0, end = 0, offset = 0;
    bool readable = false;
    const char* path = ""; // empty for an anonymous mapping; valid during the call only
};
// Calls visit for every mapping in address order until it answers false.
void forEachMapping(bool (*visit)(const Mapping& mapping, void* context), void* context);

// The user name of the process's real user from /etc/passwd; "" when unknown.
void userName(char* out, size_t size);

} // namespace platform
