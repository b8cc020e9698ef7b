#include "dicom/DicomPeer.h"

#include "platform/Utf8.h"
#include "sysutil/sysutil.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/oflog/oflog.h>

#include <mutex>

DicomPeer DicomPeer::FromProfile(const wchar_t* service)
{
    // Every service reads its peer first.
    QuietToolkitLog();
    return FromSection(std::wstring(L"Settings\\DICOM\\") + service);
}

void DicomPeer::QuietToolkitLog()
{
    // DCMTK tells every association and file set step on standard output;
    // the services keep only its errors.
    static std::once_flag quietLog;
    std::call_once(quietLog, [] { OFLog::configure(OFLogger::ERROR_LOG_LEVEL); });
}

DicomPeer DicomPeer::FromSection(const std::wstring& section)
{
    DicomPeer peer;
    peer.aeTitle = platform::toUtf8(sysutil::GetProfileStringW(section.c_str(), L"AETitle", L""));
    peer.host = platform::toUtf8(sysutil::GetProfileStringW(section.c_str(), L"Host", L""));
    const int port = sysutil::GetProfileIntW(section.c_str(), L"Port", 0);
    // A port outside the TCP range is a mistyped setting: the service stays off.
    peer.port = port > 0 && port <= 65535 ? static_cast<std::uint16_t>(port) : 0;
    peer.callingAETitle =
        platform::toUtf8(sysutil::GetProfileStringW(L"Settings\\DICOM", L"StationAETitle", L"KVZ"));
    return peer;
}
