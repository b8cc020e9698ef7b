#include "dicom/DicomFileJob.h"

#include "platform/ThreadMessage.h"

bool DicomFileJob::Post(std::uint32_t threadId, UINT message, WPARAM wParam, std::vector<std::wstring> files)
{
    auto* job = new DicomFileJob;
    job->files = new std::vector<std::wstring>(std::move(files));
    if (platform::postThreadMessage(threadId, message, wParam, reinterpret_cast<LPARAM>(job), &DicomFileJob::Discard))
        return true;
    delete job;
    return false;
}
