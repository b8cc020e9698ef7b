#pragma once

#include "dicom/DicomPeer.h"

#include <cstdint>
#include <string>

// The kinds of configured DICOM devices.
enum AEType { AE_STORAGE = 0, AE_PRINT = 1 };

// One configured DICOM application entity: how to reach it, whether it is
// chosen by default and, for a printer, its film session and film box
// parameters.
struct AEInfo {
    std::int32_t m_default = 0;
    std::int32_t m_selected = 0;
    std::wstring m_name;
    std::int32_t m_type = AE_STORAGE;
    std::string m_aeTitle;
    std::string m_host;
    std::uint16_t m_port = 0;

    std::string m_printPriority = "HIGH";
    std::string m_mediumType = "BLUE FILM";
    std::string m_filmDestination = "PROCESSOR";
    std::int32_t m_displayColumns = 2;
    std::int32_t m_displayRows = 3;
    std::string m_filmOrientation = "PORTRAIT";
    std::string m_filmSize = "8INX10IN";
    std::string m_magnification = "BILINEAR";
    std::string m_smoothing;
    std::string m_borderDensity = "WHITE";
    std::string m_emptyImageDensity = "BLACK";
    std::int32_t m_minDensity = 0;
    std::int32_t m_maxDensity = 0;
    std::string m_trim = "YES";
    std::string m_configurationInfo;
    std::string m_polarity = "NORMAL";

    // The peer to open associations to, with our own AE title.
    DicomPeer Peer() const;
    bool SameEntity(const DicomPeer& peer) const
    {
        return peer.aeTitle == m_aeTitle && peer.host == m_host && peer.port == m_port;
    }
};
