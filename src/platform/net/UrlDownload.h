#pragma once

#include "platform/BindStatusCallback.h"

namespace platform {

// Downloads the address into the file through libcurl, with the server's
// certificate and host name checked for https. The callback (may be null)
// hears OnStartBinding, then OnProgress with BINDSTATUS_BEGINDOWNLOADDATA
// (0, size) when the first data arrives, BINDSTATUS_DOWNLOADINGDATA
// (bytes so far, size) after each piece and BINDSTATUS_ENDDOWNLOADDATA
// (bytes, size) at the end, then OnStopBinding; the size is 0 when the
// server does not tell it. A failed OnProgress stops the transfer and is the
// result. The file appears only when the whole download succeeded (written
// beside it, then renamed); otherwise nothing is left. S_OK,
// E_ABORT (stopped by the callback), E_INVALIDARG (no address or file) or
// INET_E_DOWNLOAD_FAILURE.
HRESULT URLDownloadToFile(IUnknown* caller, const wchar_t* url, const wchar_t* fileName, std::uint32_t reserved,
                          IBindStatusCallback* callback);

} // namespace platform
