#pragma once

#include "../platformdicom/WorklistFiles.h"

#include "sysutil/sysutil.h"

#include <filesystem>
#include <memory>

// wlmscpfs serving the worklist folders (a sub-folder per called AE title)
// on a free loopback port, entered as the worklist peer "WLSCP" in the
// profile; the caller checks ready().
inline std::unique_ptr<DicomTool> startWorklistServer(const std::filesystem::path& worklists)
{
    auto server =
        std::make_unique<DicomTool>(QStringList{"wlmscpfs", "-dfp", QString::fromStdString(worklists.string())});
    sysutil::WriteProfileStringW(L"Settings\\DICOM\\Worklist", L"AETitle", L"WLSCP");
    sysutil::WriteProfileStringW(L"Settings\\DICOM\\Worklist", L"Host", L"127.0.0.1");
    sysutil::WriteProfileInt(L"Settings\\DICOM\\Worklist", L"Port", server->port());
    return server;
}
