#pragma once

#include "platform/CString.h"
#include "widgets/GdiThumbnail.h"

// The DICOM store status of a study file, from its store history.
enum eDcmStrStatus : int {
    // Every attempt stored the object.
    eDcmStrSuccess = 0,
    // No attempt stored it.
    eDcmStrFailed = 1,
    // Some attempts did, some did not.
    eDcmStrMixed = 2,
    // No history, an unreadable one, one without attempts, or not read.
    eDcmStrNone = 3,
};

// One item of an image collection. Movable, not copyable: its thumbnail is
// move-only.
struct CollectionItem {
    // The thumbnail load under way for this item; not owned. Null when none runs.
    void* loader = nullptr;
    CString path;
    GdiThumbnail thumbnail;
    bool check = false;
    eDcmStrStatus status = eDcmStrNone;

    CollectionItem() = default;
    CollectionItem(CString itemPath, bool checked, eDcmStrStatus storeStatus);
    // Takes the thumbnail and the loader (the source's loader becomes null)
    // and copies the rest.
    CollectionItem(CollectionItem&& other) noexcept;
    CollectionItem& operator=(CollectionItem&& other) noexcept;
    CollectionItem(const CollectionItem&) = delete;
    CollectionItem& operator=(const CollectionItem&) = delete;
    ~CollectionItem() = default;
};
