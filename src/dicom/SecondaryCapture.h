#pragma once

#include <memory>
#include <string>

class DcmDataset;

// A picture of a study as a DICOM secondary capture object, with the
// patient and study of the records beside it (study.xml in its folder,
// patient.xml one folder up).
class SecondaryCapture {
public:
    // Null when the picture cannot be read.
    static std::unique_ptr<DcmDataset> FromPicture(const std::wstring& picture);
};
