#include "platform/EnhancementKit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using platform::EnhancementKit;
using platform::EnhanceHandle;

namespace {

// Answers every call with its own code so that forwarding is visible.
class NumberedBackend : public platform::EnhancementBackend {
public:
    int create(EnhanceHandle* handle, int) override
    {
        *handle = this;
        return 0;
    }
    int setParameterFile(EnhanceHandle, const char*, int* count) override
    {
        *count = 3;
        return 11;
    }
    int enhanceSetup(EnhanceHandle, int, int, int, int, int) override { return 12; }
    int setDIParameter(EnhanceHandle, int, int, double) override { return 13; }
    int enhanceNext(EnhanceHandle, const std::uint8_t*, std::uint8_t*, int) override { return 14; }
    int destroy(EnhanceHandle* handle) override
    {
        *handle = nullptr;
        return 15;
    }
    void getLastError(EnhanceHandle, char* text, int capacity) override
    {
        const std::string longText(600, 'e');
        std::strncpy(text, longText.c_str(), std::size_t(capacity)); // unterminated at the capacity
    }
};

TEST(EnhancementKit, WithoutABackendNothingIsCreatedAndEveryCallFails)
{
    EnhanceHandle handle = reinterpret_cast<EnhanceHandle>(1);
    EXPECT_NE(EnhancementKit::CVIECreate(&handle, 0), 0);
    EXPECT_EQ(handle, nullptr);
    int count = 13;
    EXPECT_NE(EnhancementKit::CVIESetParameterFile(handle, "x.gop", &count), 0);
    EXPECT_NE(EnhancementKit::CVIEEnhanceSetup(handle, 1, 1, 4, 0, 0), 0);
    EXPECT_NE(EnhancementKit::CVIESetDIParameter(handle, 0, 0, 1.0), 0);
    EXPECT_NE(EnhancementKit::CVIEEnhanceNext(handle, nullptr, nullptr, 0), 0);
    EXPECT_NE(EnhancementKit::CVIEDestroy(&handle), 0);
    char text[512];
    EnhancementKit::CVEMGetLastError(handle, text, 512);
    EXPECT_STRNE(text, "");
}

TEST(EnhancementKit, ForwardsToTheInstalledBackend)
{
    auto backend = std::make_shared<NumberedBackend>();
    EnhancementKit::installBackend(backend);
    EnhanceHandle handle = nullptr;
    EXPECT_EQ(EnhancementKit::CVIECreate(&handle, 0), 0);
    EXPECT_EQ(handle, backend.get());
    int count = 13;
    EXPECT_EQ(EnhancementKit::CVIESetParameterFile(handle, "x.gop", &count), 11);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(EnhancementKit::CVIEEnhanceSetup(handle, 1, 1, 4, 0, 0), 12);
    EXPECT_EQ(EnhancementKit::CVIESetDIParameter(handle, 0, 0, 1.0), 13);
    EXPECT_EQ(EnhancementKit::CVIEEnhanceNext(handle, nullptr, nullptr, 0), 14);
    char text[512];
    EnhancementKit::CVEMGetLastError(handle, text, 512);
    EXPECT_EQ(std::strlen(text), 511u); // always terminated inside the buffer
    EXPECT_EQ(EnhancementKit::CVIEDestroy(&handle), 15);
    EXPECT_EQ(handle, nullptr);
    EnhancementKit::installBackend(nullptr);
}

} // namespace
