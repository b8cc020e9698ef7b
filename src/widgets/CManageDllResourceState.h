#pragma once

#include "platform/ResourceModules.h"

// Makes a module current for resources on the calling thread for the guard's
// lifetime: the given one, or this library's when none is given. Guards nest;
// each restores the module it found. Destroy it on the thread that made it.
class CManageDllResourceState {
public:
    explicit CManageDllResourceState(HINSTANCE module = nullptr);
    virtual ~CManageDllResourceState();
    CManageDllResourceState(const CManageDllResourceState&) = delete;
    CManageDllResourceState& operator=(const CManageDllResourceState&) = delete;

private:
    HINSTANCE m_previous;
};
