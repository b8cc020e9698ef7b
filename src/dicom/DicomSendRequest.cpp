#include "dicom/DicomSendRequest.h"

#include "dicom/DicomKeptObjects.h"
#include "platform/ThreadMessage.h"

#include <memory>

bool DicomSendRequest::Post(std::uint32_t threadId, UINT message, WPARAM wParam, std::vector<std::wstring> files,
                            std::optional<std::vector<AEInfo>> devices)
{
    auto* request = new DicomSendRequest;
    request->files = new std::vector<std::wstring>(std::move(files));
    if (devices)
        request->devices = new std::vector<AEInfo>(std::move(*devices));
    if (platform::postThreadMessage(threadId, message, wParam, reinterpret_cast<LPARAM>(request),
                                    &DicomSendRequest::Discard))
        return true;
    DicomKeptObjects::Discard(*request->files);
    delete request;
    return false;
}

void DicomSendRequest::Discard(const MSG& msg)
{
    std::unique_ptr<DicomSendRequest> request(From(msg));
    if (request && request->files)
        DicomKeptObjects::Discard(*request->files);
}
