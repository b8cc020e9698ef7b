#pragma once

#include "platform/Message.h"

#include <cstdint>
#include <string>
#include <vector>

// The record handed to the store and print threads with a posted message:
// a list of file paths and a value (0). The receiving thread owns it.
struct DicomFileJob {
    std::vector<std::wstring>* files = nullptr;
    std::int32_t value = 0;

    DicomFileJob() = default;
    ~DicomFileJob() { delete files; }
    DicomFileJob(const DicomFileJob&) = delete;
    DicomFileJob& operator=(const DicomFileJob&) = delete;

    // Makes the record and posts it to the thread; the record is freed
    // when the post fails or the thread ends before taking it. The
    // parameter is 64-bit safe: lParam carries the whole pointer.
    static bool Post(std::uint32_t threadId, UINT message, WPARAM wParam, std::vector<std::wstring> files);
    // Takes back the record a message carries (null for none).
    static DicomFileJob* From(const MSG& msg) { return reinterpret_cast<DicomFileJob*>(msg.lParam); }
    static void Discard(const MSG& msg) { delete From(msg); }
};
