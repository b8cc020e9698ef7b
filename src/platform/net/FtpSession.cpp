#include "platform/net/FtpSession.h"

#include <curl/curl.h>

#include <cstdio>
#include <mutex>
#include <sys/stat.h>

namespace platform {

namespace {

constexpr long kConnectSeconds = 20;
constexpr long kAcceptMilliseconds = 20000;

void initialiseTransfers()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A server name is a host name or an address; anything else could change
// the meaning of the address the transfer library is given.
bool isHostName(const std::string& server)
{
    if (server.empty())
        return false;
    for (const char c : server) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '-' || c == '_' || c == ':';
        if (!plain)
            return false;
    }
    return true;
}

int networkCodeOf(CURLcode result, long reply)
{
    switch (result) {
    case CURLE_OK:
        return 0;
    case CURLE_LOGIN_DENIED:
        return reply == 332 ? FtpSession::kLoginFailure : FtpSession::kIncorrectPassword;
    case CURLE_COULDNT_RESOLVE_HOST:
        return FtpSession::kNameNotResolved;
    case CURLE_COULDNT_CONNECT:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_ACCEPT_FAILED:
        return FtpSession::kCannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        return FtpSession::kTimeout;
    case CURLE_URL_MALFORMAT:
    case CURLE_BAD_FUNCTION_ARGUMENT:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_READ_ERROR:
        return FtpSession::kInvalidParameter;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return FtpSession::kConnectionDropped;
    default:
        return FtpSession::kUnknown;
    }
}

std::string escaped(CURL* curl, const std::string& component)
{
    char* text = curl_easy_escape(curl, component.c_str(), static_cast<int>(component.size()));
    if (!text)
        return {};
    std::string result(text);
    curl_free(text);
    return result;
}

} // namespace

struct FtpSession::Handle {
    CURL* curl = nullptr;
    ~Handle()
    {
        if (curl)
            curl_easy_cleanup(curl);
    }
};

FtpSession::FtpSession() : m_handle(std::make_unique<Handle>()) {}

FtpSession::~FtpSession() = default;

int FtpSession::connect(const std::string& server, std::uint16_t port, const std::string& user,
                        const std::string& password)
{
    close();
    if (!isHostName(server))
        return kInvalidParameter;
    initialiseTransfers();
    m_handle->curl = curl_easy_init();
    if (!m_handle->curl)
        return kUnknown;
    CURL* curl = m_handle->curl;
    const bool ipv6 = server.find(':') != std::string::npos;
    m_base = "ftp://" + (ipv6 ? "[" + server + "]" : server) + ":" + std::to_string(port) + "/";
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, kAcceptMilliseconds);
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_MULTICWD));
    curl_easy_setopt(curl, CURLOPT_URL, m_base.c_str());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    const int code = perform();
    if (code != 0) {
        close();
        return code;
    }
    m_connected = true;
    return 0;
}

void FtpSession::close()
{
    if (m_handle->curl) {
        curl_easy_cleanup(m_handle->curl);
        m_handle->curl = nullptr;
    }
    m_folders.clear();
    m_connected = false;
}

std::string FtpSession::urlOf(const std::string& leaf, bool folder) const
{
    std::string url = m_base;
    for (const std::string& part : m_folders)
        url += escaped(m_handle->curl, part) + "/";
    if (!leaf.empty())
        url += escaped(m_handle->curl, leaf) + (folder ? "/" : "");
    return url;
}

int FtpSession::perform()
{
    const CURLcode result = curl_easy_perform(m_handle->curl);
    long reply = 0;
    curl_easy_getinfo(m_handle->curl, CURLINFO_RESPONSE_CODE, &reply);
    return networkCodeOf(result, reply);
}

int FtpSession::createDirectory(const std::string& name)
{
    if (!m_connected || name.empty())
        return kInvalidParameter;
    CURL* curl = m_handle->curl;
    const std::string url = urlOf(name, true);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
    return perform();
}

void FtpSession::enterDirectory(const std::string& name)
{
    if (!name.empty())
        m_folders.push_back(name);
}

int FtpSession::putFile(const std::string& localPath, const std::string& remoteName)
{
    if (!m_connected || remoteName.empty())
        return kInvalidParameter;
    std::FILE* file = std::fopen(localPath.c_str(), "rb");
    if (!file)
        return kInvalidParameter;
    struct stat facts {};
    ::fstat(fileno(file), &facts);
    CURL* curl = m_handle->curl;
    const std::string url = urlOf(remoteName, false);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READDATA, file);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(facts.st_size));
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
    const int code = perform();
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl, CURLOPT_READDATA, nullptr);
    std::fclose(file);
    return code;
}

} // namespace platform
