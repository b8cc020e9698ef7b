#pragma once

#include <string>

// The modality performed procedure step ("Settings\DICOM\MPPS" peer).
class CDcmMPPS {
public:
    CDcmMPPS() = delete;

    // Tells the peer with an N-CREATE that the study's procedure step is in
    // progress. study: the study's record or its folder. Returns the step's
    // instance UID, empty when nothing was sent: no peer, the unassigned
    // patient's study (".~default"), no study record, or the peer refused.
    // Runs on the caller's thread for as long as the association takes.
    static std::wstring SignalInProgress(const std::wstring& study);
};
