#pragma once

#include <cstdint>
#include <memory>

namespace platform {

// The vendor image-enhancement library's handle; opaque to its callers.
using EnhanceHandle = void*;

// One implementation of the enhancement library. Every call but create and
// getLastError returns 0 on success and non-zero on failure.
class EnhancementBackend {
public:
    virtual ~EnhancementBackend() = default;

    // Writes a handle, or leaves it null on failure.
    virtual int create(EnhanceHandle* handle, int flags) = 0;
    // May correct the count of settings the file holds.
    virtual int setParameterFile(EnhanceHandle handle, const char* path, int* numSettings) = 0;
    virtual int enhanceSetup(EnhanceHandle handle, int firstSize, int secondSize, int mode, int setting,
                             int flags) = 0;
    virtual int setDIParameter(EnhanceHandle handle, int setting, int parameter, double value) = 0;
    virtual int enhanceNext(EnhanceHandle handle, const std::uint8_t* input, std::uint8_t* output,
                            int setting) = 0;
    virtual int destroy(EnhanceHandle* handle) = 0;
    // The last error as zero-terminated text of at most capacity bytes.
    virtual void getLastError(EnhanceHandle handle, char* text, int capacity) = 0;
};

// The enhancement library's calls. Linux has no vendor kit, so without an
// installed backend creation leaves the handle null and every other call
// fails with a text saying so.
class EnhancementKit {
public:
    EnhancementKit() = delete;

    static int CVIECreate(EnhanceHandle* handle, int flags);
    static int CVIESetParameterFile(EnhanceHandle handle, const char* path, int* numSettings);
    static int CVIEEnhanceSetup(EnhanceHandle handle, int firstSize, int secondSize, int mode, int setting,
                                int flags);
    static int CVIESetDIParameter(EnhanceHandle handle, int setting, int parameter, double value);
    static int CVIEEnhanceNext(EnhanceHandle handle, const std::uint8_t* input, std::uint8_t* output,
                               int setting);
    static int CVIEDestroy(EnhanceHandle* handle);
    static void CVEMGetLastError(EnhanceHandle handle, char* text, int capacity);

    // Null removes the backend; handles it made must be destroyed before.
    static void installBackend(std::shared_ptr<EnhancementBackend> backend);
};

} // namespace platform
