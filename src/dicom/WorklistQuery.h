#pragma once

#include "dicom/DicomPeer.h"
#include "dicom/WLSearchFields.h"
#include "dicom/WorklistEntry.h"

#include <cstddef>
#include <functional>

// One modality worklist C-FIND over its own association.
class WorklistQuery {
public:
    enum Outcome {
        eCompleted = 0,
        eConnectionFailed = 1,
        eCancelled = 2,
        eCutShort = 3,
        eFailed = 4,
    };

    // Each answer within the limit goes to onEntry as it arrives; answers
    // past the limit are dropped and the query ends cut short.
    static Outcome Run(const DicomPeer& peer, const WLSearchFields& keys, std::size_t limit,
                       const std::function<void(const WorklistEntry&)>& onEntry);
};
