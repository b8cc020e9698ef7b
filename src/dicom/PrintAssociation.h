#pragma once

#include "dicom/AEInfo.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class DVPSPrintMessageHandler;

// One association to a print peer (basic grayscale print management) for a
// run over the print queue: films of the device's film session and film box
// parameters, each holding as many pictures as its display format has
// places.
class PrintAssociation {
public:
    explicit PrintAssociation(const AEInfo& device);
    ~PrintAssociation();
    PrintAssociation(const PrintAssociation&) = delete;
    PrintAssociation& operator=(const PrintAssociation&) = delete;

    bool IsOpen() const { return m_open; }
    // The places of one film: the display format's columns times rows.
    std::size_t ImagesPerFilm() const;
    // Film session, film box, the pictures (DICOM files or pictures) in grey
    // in its image boxes in order (at most ImagesPerFilm of them), print,
    // and the session deleted; true when every step succeeded. A picture
    // that cannot be read is left out of the film and named in unreadable;
    // with none readable nothing is sent.
    bool PrintFilm(const std::vector<std::wstring>& pictures, std::vector<std::wstring>& unreadable);

private:
    AEInfo m_device;
    std::unique_ptr<DVPSPrintMessageHandler> m_printer;
    bool m_open = false;
};
