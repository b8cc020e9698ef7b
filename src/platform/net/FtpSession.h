#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One logged-in FTP control connection in active mode with binary
// transfers. Failures come back as the network codes of the Internet client
// the store was written against (87, 12002 ... 12112), mapped from the
// transfer library's results and the server's replies; 0 means success.
// The password is only handed to the transfer library, never kept in a text
// that could reach a log.
class FtpSession {
public:
    static constexpr int kInvalidParameter = 87;
    static constexpr int kTimeout = 12002;
    static constexpr int kUnknown = 12003;
    static constexpr int kNameNotResolved = 12007;
    static constexpr int kIncorrectUserName = 12013;
    static constexpr int kIncorrectPassword = 12014;
    static constexpr int kLoginFailure = 12015;
    static constexpr int kCannotConnect = 12029;
    static constexpr int kTransferInProgress = 12110;
    static constexpr int kConnectionDropped = 12111;
    static constexpr int kNoPassiveMode = 12112;

    FtpSession();
    ~FtpSession();
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;

    // Logs in; 0 on success, else the network code.
    int connect(const std::string& server, std::uint16_t port, const std::string& user, const std::string& password);
    bool connected() const { return m_connected; }
    void close();

    // The remote folder is kept as a list of single components below the
    // login folder. Creating one that exists is no error.
    int createDirectory(const std::string& name);
    void enterDirectory(const std::string& name);
    // Sends the local file under that name into the current remote folder.
    int putFile(const std::string& localPath, const std::string& remoteName);

private:
    std::string urlOf(const std::string& leaf, bool folder) const;
    int perform();

    struct Handle;
    std::unique_ptr<Handle> m_handle;
    std::string m_base;
    std::vector<std::string> m_folders;
    bool m_connected = false;
};

} // namespace platform
