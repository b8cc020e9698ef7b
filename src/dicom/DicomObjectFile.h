#pragma once

#include <memory>
#include <string>

class DcmFileFormat;

// The DICOM objects that exported files give: a DICOM file stands for
// itself, a picture becomes an ultrasound image of its study.
class DicomObjectFile {
public:
    // A regular file that opens with the DICOM preamble and prefix.
    static bool IsDicomFile(const std::wstring& path);
    // A file whose extension names a picture format the system stores.
    static bool IsPicture(const std::wstring& path);
    // Lets the toolkit decode the compressed transfer syntaxes (JPEG,
    // JPEG-LS, RLE) that DICOM files may come in, for sending them
    // uncompressed and for printing them.
    static void RegisterDecoders();
    // A DICOM file as it is, any picture as an ultrasound image; null for
    // anything else.
    static std::unique_ptr<DcmFileFormat> Load(const std::wstring& path);
    // The picture's ultrasound image written into the services' objects
    // folder; its path, empty when the picture cannot be read or written.
    static std::wstring WriteUltrasoundImage(const std::wstring& picture);
};
