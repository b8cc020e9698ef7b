#pragma once

#include "dicom/AEInfo.h"
#include "platform/Message.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The record handed to the store and print threads with a posted message:
// the files to send and the devices chosen for them (null: the configured
// default devices). The receiving thread owns it and both lists.
struct DicomSendRequest {
    std::vector<std::wstring>* files = nullptr;
    std::vector<AEInfo>* devices = nullptr;

    DicomSendRequest() = default;
    ~DicomSendRequest()
    {
        delete files;
        delete devices;
    }
    DicomSendRequest(const DicomSendRequest&) = delete;
    DicomSendRequest& operator=(const DicomSendRequest&) = delete;

    // Makes the record and posts it to the thread; the record is freed
    // when the post fails or the thread ends before taking it. The
    // parameter is 64-bit safe: lParam carries the whole pointer.
    static bool Post(std::uint32_t threadId, UINT message, WPARAM wParam, std::vector<std::wstring> files,
                     std::optional<std::vector<AEInfo>> devices = std::nullopt);
    // Takes back the record a message carries (null for none).
    static DicomSendRequest* From(const MSG& msg) { return reinterpret_cast<DicomSendRequest*>(msg.lParam); }
    // Frees the record of a message no service took, with the objects made
    // for it.
    static void Discard(const MSG& msg);
};
