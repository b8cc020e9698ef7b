#pragma once

#include <string>

// Folders of ours under the system's temporary folder, readable by this
// user only.
class DicomTempFolder {
public:
    // A new folder named prefix + "-" + six random characters; empty when
    // none could be made.
    static std::wstring Make(const char* prefix);
    // The folder that holds the DICOM objects made from pictures for the
    // services; made on first use and removed when the program ends.
    // Empty when it cannot be made.
    static std::wstring Objects();
    // Whether the path names a file directly in that folder (it is not
    // made here).
    static bool HoldsObject(const std::wstring& path);
};
