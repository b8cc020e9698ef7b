#pragma once

#include <cstdint>
#include <string>

// A DICOM peer as the profile names it under "Settings\DICOM\<service>":
// `AETitle`, `Host` and `Port`. A service whose peer lacks any of them is off.
struct DicomPeer {
    std::string aeTitle;
    std::string host;
    std::uint16_t port = 0;
    // Our own AE title ("Settings\DICOM" `StationAETitle`, default "KVZ").
    std::string callingAETitle;

    bool IsConfigured() const { return !aeTitle.empty() && !host.empty() && port != 0; }

    // service: "Worklist", "Store", "Print" or "MPPS".
    static DicomPeer FromProfile(const wchar_t* service);
    // Keeps DCMTK's own log to its errors.
    static void QuietToolkitLog();
    // The peer named by `AETitle`, `Host` and `Port` of that section.
    static DicomPeer FromSection(const std::wstring& section);
};
