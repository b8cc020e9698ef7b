#pragma once

#include "platform/ComBase.h"

#include <cstdint>

// What a download reports to the callback that its caller hands over.
inline constexpr unsigned long BINDSTATUS_BEGINDOWNLOADDATA = 4;
inline constexpr unsigned long BINDSTATUS_DOWNLOADINGDATA = 5;
inline constexpr unsigned long BINDSTATUS_ENDDOWNLOADDATA = 6;

// Bind flag: fetch the resource again even when a copy is cached.
inline constexpr std::uint32_t BINDF_RESYNCHRONIZE = 0x200;

// The download's settings that a callback may change; this layer reads none
// of them beyond the flags.
struct BINDINFO {
    std::uint32_t cbSize = sizeof(BINDINFO);
};

// {79EAC9C1-BAF9-11CE-8C82-00AA004BA90B}
inline constexpr IID IID_IBindStatusCallback{0x79EAC9C1, 0xBAF9, 0x11CE, {0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B}};

// Told of a download's progress on the thread that runs it. A failed result
// of OnProgress (E_ABORT) stops the transfer.
class IBindStatusCallback : public IUnknown {
public:
    virtual HRESULT OnStartBinding(std::uint32_t reserved, IUnknown* binding) = 0;
    virtual HRESULT GetPriority(long* priority) = 0;
    virtual HRESULT OnLowResource(std::uint32_t reserved) = 0;
    virtual HRESULT OnProgress(unsigned long progress, unsigned long progressMax, unsigned long statusCode,
                               const wchar_t* statusText) = 0;
    virtual HRESULT OnStopBinding(HRESULT result, const wchar_t* error) = 0;
    virtual HRESULT GetBindInfo(std::uint32_t* flags, BINDINFO* info) = 0;
    virtual HRESULT OnDataAvailable(std::uint32_t flags, std::uint32_t size, void* format, void* medium) = 0;
    virtual HRESULT OnObjectAvailable(REFIID id, IUnknown* object) = 0;
};
