#pragma once

#include "dicom/DicomPeer.h"

#include <memory>
#include <string>

class DVPSPrintMessageHandler;

// One association to a print peer (basic grayscale print management) for a
// run over the print queue: each picture is printed as a film of its own.
class PrintAssociation {
public:
    explicit PrintAssociation(const DicomPeer& peer);
    ~PrintAssociation();
    PrintAssociation(const PrintAssociation&) = delete;
    PrintAssociation& operator=(const PrintAssociation&) = delete;

    bool IsOpen() const { return m_open; }
    // Film session, film box with one image box, the picture in grey,
    // print, and the session deleted; true when every step succeeded.
    bool PrintPicture(const std::wstring& picture);

private:
    std::unique_ptr<DVPSPrintMessageHandler> m_printer;
    bool m_open = false;
};
