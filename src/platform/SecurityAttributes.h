#pragma once

#include <cstdint>

// Who may open a named object. The named objects live in a registry of
// this process only, so the descriptor has nothing to restrict and is not read.
struct SECURITY_ATTRIBUTES {
    uint32_t nLength = sizeof(SECURITY_ATTRIBUTES);
    void* lpSecurityDescriptor = nullptr;
    int bInheritHandle = 0;
};
