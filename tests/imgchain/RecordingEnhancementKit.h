/*
 * Lets a test watch and steer what code does through platform::EnhancementKit. InstalledKit makes
 * a RecordingKit and installs it as the backend for its own lifetime; the calls it receives are
 * then appended to one list in the order they arrive. A test sets failing, errorText or
 * correctedCount before the call they are to affect. The size passed to enhanceSetup is kept and
 * decides how many bytes a later enhanceNext reads and writes.
 */
#pragma once

// An enhancement kit for the tests: records every call with its arguments,
// fails the calls named in failing with an error text, and enhances by a
// 3 x 3 mean (edges kept) over the size of the last set-up.

#include "platform/EnhancementKit.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace enhancetest {

struct Call {
    std::string name;
    std::vector<double> numbers;
    std::string text;
};

// The calls that return a status record themselves before they look into failing, so a failed call
// is in the list too (enhanceNext only while recording is on).
class RecordingKit : public platform::EnhancementBackend {
public:
    std::vector<Call> calls;
    std::set<std::string> failing;
    std::string errorText = "kit says no";
    bool recording = true; // off where a test counts allocations
    int correctedCount = -1; // written by setParameterFile when not -1
    int width = 0;
    int height = 0;

    int create(platform::EnhanceHandle* handle, int flags) override
    {
        calls.push_back({"create", {double(flags)}, {}});
        *handle = failing.count("create") ? nullptr : &m_token;
        return *handle ? 0 : 1;
    }
    int setParameterFile(platform::EnhanceHandle, const char* path, int* numSettings) override
    {
        // The incoming count is recorded here, before correctedCount can overwrite it.
        calls.push_back({"setParameterFile", {double(*numSettings)}, path});
        if (correctedCount != -1)
            *numSettings = correctedCount;
        return result("setParameterFile");
    }
    int enhanceSetup(platform::EnhanceHandle, int first, int second, int mode, int setting, int flags) override
    {
        calls.push_back({"enhanceSetup", {double(first), double(second), double(mode), double(setting), double(flags)}, {}});
        if (failing.count("enhanceSetup"))
            return 1;
        // Only a set-up that succeeds changes the size; after a failed one enhanceNext keeps the
        // earlier size.
        width = first;
        height = second;
        return 0;
    }
    int setDIParameter(platform::EnhanceHandle, int setting, int parameter, double value) override
    {
        calls.push_back({"setDIParameter", {double(setting), double(parameter), value}, {}});
        return result("setDIParameter");
    }
    int enhanceNext(platform::EnhanceHandle, const std::uint8_t* in, std::uint8_t* out, int setting) override
    {
        if (recording)
            calls.push_back({"enhanceNext", {double(setting)}, {}});
        if (failing.count("enhanceNext"))
            return 1;
        mean3x3(in, out);
        return 0;
    }
    int destroy(platform::EnhanceHandle* handle) override
    {
        // The handle is cleared even when destroy is told to fail.
        calls.push_back({"destroy", {}, {}});
        *handle = nullptr;
        return result("destroy");
    }
    void getLastError(platform::EnhanceHandle, char* text, int capacity) override
    {
        std::strncpy(text, errorText.c_str(), std::size_t(capacity) - 1);
    }

    std::vector<Call> named(const std::string& name) const
    {
        std::vector<Call> found;
        for (const Call& c : calls)
            if (c.name == name)
                found.push_back(c);
        return found;
    }

    void mean3x3(const std::uint8_t* in, std::uint8_t* out) const
    {
        // Copying everything first is what keeps the edges, since the loops skip the outermost
        // rows and columns. With fewer than 3 rows or columns the output is a plain copy. The two
        // buffers must not overlap.
        std::memcpy(out, in, std::size_t(width) * std::size_t(height));
        for (int y = 1; y + 1 < height; ++y)
            for (int x = 1; x + 1 < width; ++x) {
                int sum = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        sum += in[(y + dy) * width + x + dx];
                // Nine bytes add up to at most 2295, so the quotient fits a byte. It is truncated:
                // a sum of 98 gives 10.
                out[y * width + x] = std::uint8_t(sum / 9);
            }
    }

private:
    int result(const char* name) const { return failing.count(name) ? 1 : 0; }
    // Only its address is used, as the non-null handle that create gives out.
    int m_token = 0;
};

// Installs a recording kit while it lives.
class InstalledKit {
public:
    InstalledKit() : kit(std::make_shared<RecordingKit>()) { platform::EnhancementKit::installBackend(kit); }
    // Puts nullptr in place, not a backend that was installed before this one.
    ~InstalledKit() { platform::EnhancementKit::installBackend(nullptr); }
    InstalledKit(const InstalledKit&) = delete;
    InstalledKit& operator=(const InstalledKit&) = delete;
    RecordingKit* operator->() const { return kit.get(); }
    std::shared_ptr<RecordingKit> kit;
};

} // namespace enhancetest
