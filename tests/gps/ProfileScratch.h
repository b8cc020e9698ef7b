#pragma once

#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "sysutil/sysutil.h"

// A profile of its own for a test, dropped again at the end.
class ProfileScratch {
public:
    ProfileScratch() { platform::ProfileStore::setFolder(m_folder.path()); }
    ~ProfileScratch() { platform::ProfileStore::setFolder({}); }
    ProfileScratch(const ProfileScratch&) = delete;
    ProfileScratch& operator=(const ProfileScratch&) = delete;

    void trackingValue(const wchar_t* name, int value)
    {
        sysutil::WriteProfileInt(L"Settings\\GPSTracking", name, value);
    }

private:
    ScratchFolder m_folder;
};
