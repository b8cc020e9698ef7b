#include "platform/net/UrlDownload.h"

#include "platform/Utf8.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include <unistd.h>

namespace platform {
namespace {

// The transfer's state as libcurl's callbacks see it.
struct DownloadState {
    IBindStatusCallback* callback = nullptr;
    std::FILE* file = nullptr;
    unsigned long received = 0;
    bool begun = false;
    HRESULT stopped = S_OK;
};

void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

unsigned long announcedSize(CURL* curl)
{
    curl_off_t length = -1;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0)
        return 0;
    return static_cast<unsigned long>(length);
}

bool report(DownloadState& state, unsigned long progress, unsigned long size, unsigned long status)
{
    if (!state.callback)
        return true;
    const HRESULT result = state.callback->OnProgress(progress, size, status, nullptr);
    if (FAILED(result)) {
        state.stopped = result;
        return false;
    }
    return true;
}

struct WriteContext {
    DownloadState* state;
    CURL* curl;
};

std::size_t writeDownloaded(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& context = *static_cast<WriteContext*>(user);
    DownloadState& state = *context.state;
    const std::size_t bytes = size * count;
    const unsigned long total = announcedSize(context.curl);
    if (!state.begun) {
        state.begun = true;
        if (!report(state, 0, total, BINDSTATUS_BEGINDOWNLOADDATA))
            return 0;
    }
    if (std::fwrite(data, 1, bytes, state.file) != bytes)
        return 0;
    state.received += static_cast<unsigned long>(bytes);
    if (!report(state, state.received, total, BINDSTATUS_DOWNLOADINGDATA))
        return 0;
    return bytes;
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

// The file beside the target that receives the data until it is complete.
std::FILE* openPartFile(const std::string& target, std::string& partName)
{
    std::string name = target + ".tmpXXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return nullptr;
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        unlink(name.c_str());
        return nullptr;
    }
    partName = name;
    return file;
}

HRESULT transfer(const std::string& address, const std::string& target, DownloadState& state)
{
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return E_OUTOFMEMORY;
    std::string partName;
    state.file = openPartFile(target, partName);
    if (!state.file)
        return INET_E_DOWNLOAD_FAILURE;
    WriteContext context{&state, curl.get()};
    curl_easy_setopt(curl.get(), CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &writeDownloaded);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &context);
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https,ftp,ftps");
    curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp,ftps");
    // Never trust a server that cannot prove who it is.
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    const CURLcode code = curl_easy_perform(curl.get());
    bool complete = code == CURLE_OK;
    if (complete) {
        const unsigned long size = announcedSize(curl.get());
        const unsigned long total = size ? size : state.received;
        if (!state.begun)
            complete = report(state, 0, total, BINDSTATUS_BEGINDOWNLOADDATA);
        complete = complete && report(state, state.received, total, BINDSTATUS_ENDDOWNLOADDATA);
    }
    complete = std::fclose(state.file) == 0 && complete;
    state.file = nullptr;
    if (complete && std::rename(partName.c_str(), target.c_str()) == 0)
        return S_OK;
    unlink(partName.c_str());
    return FAILED(state.stopped) ? state.stopped : INET_E_DOWNLOAD_FAILURE;
}

} // namespace

HRESULT URLDownloadToFile(IUnknown*, const wchar_t* url, const wchar_t* fileName, std::uint32_t,
                          IBindStatusCallback* callback)
{
    if (!url || !*url || !fileName || !*fileName)
        return E_INVALIDARG;
    initialiseCurlOnce();
    DownloadState state;
    state.callback = callback;
    if (callback)
        callback->OnStartBinding(0, nullptr);
    const HRESULT result = transfer(toUtf8(url), toUtf8(fileName), state);
    if (callback)
        callback->OnStopBinding(result, nullptr);
    return result;
}

} // namespace platform
