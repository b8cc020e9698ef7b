#include "platform/EnhancementKit.h"

#include <cstring>
#include <mutex>

namespace platform {

namespace {

constexpr int kNoKit = -1;
constexpr char kNoKitText[] = "no enhancement kit installed";

struct Installed {
    std::mutex lock;
    std::shared_ptr<EnhancementBackend> backend;
};

Installed& installed()
{
    static Installed instance;
    return instance;
}

std::shared_ptr<EnhancementBackend> backend()
{
    Installed& kit = installed();
    std::lock_guard<std::mutex> guard(kit.lock);
    return kit.backend;
}

} // namespace

int EnhancementKit::CVIECreate(EnhanceHandle* handle, int flags)
{
    if (!handle)
        return kNoKit;
    const auto kit = backend();
    if (!kit) {
        *handle = nullptr;
        return kNoKit;
    }
    return kit->create(handle, flags);
}

int EnhancementKit::CVIESetParameterFile(EnhanceHandle handle, const char* path, int* numSettings)
{
    const auto kit = backend();
    return kit ? kit->setParameterFile(handle, path, numSettings) : kNoKit;
}

int EnhancementKit::CVIEEnhanceSetup(EnhanceHandle handle, int firstSize, int secondSize, int mode, int setting,
                                     int flags)
{
    const auto kit = backend();
    return kit ? kit->enhanceSetup(handle, firstSize, secondSize, mode, setting, flags) : kNoKit;
}

int EnhancementKit::CVIESetDIParameter(EnhanceHandle handle, int setting, int parameter, double value)
{
    const auto kit = backend();
    return kit ? kit->setDIParameter(handle, setting, parameter, value) : kNoKit;
}

int EnhancementKit::CVIEEnhanceNext(EnhanceHandle handle, const std::uint8_t* input, std::uint8_t* output,
                                    int setting)
{
    const auto kit = backend();
    return kit ? kit->enhanceNext(handle, input, output, setting) : kNoKit;
}

int EnhancementKit::CVIEDestroy(EnhanceHandle* handle)
{
    const auto kit = backend();
    return kit ? kit->destroy(handle) : kNoKit;
}

void EnhancementKit::CVEMGetLastError(EnhanceHandle handle, char* text, int capacity)
{
    if (!text || capacity < 1)
        return;
    if (const auto kit = backend()) {
        kit->getLastError(handle, text, capacity);
        text[capacity - 1] = '\0';
        return;
    }
    std::strncpy(text, kNoKitText, std::size_t(capacity) - 1);
    text[capacity - 1] = '\0';
}

void EnhancementKit::installBackend(std::shared_ptr<EnhancementBackend> backend)
{
    Installed& kit = installed();
    std::lock_guard<std::mutex> guard(kit.lock);
    kit.backend = std::move(backend);
}

} // namespace platform
