#pragma once

#include <memory>
#include <string>

namespace platform {

// A folder shared on the network for reading.
struct FolderShare {
    std::wstring name;
    std::wstring path;
    std::wstring remark;
    // Connections at once; the share server may have no such limit.
    int maxUses = -1;
    // Off: only users who sign in reach the folder.
    bool guestAccess = false;
};

// The shares of the local computer, by name (names match ignoring case).
class NetworkShares {
public:
    virtual ~NetworkShares() = default;
    virtual bool exists(const std::wstring& name) = 0;
    // Read-only for everyone it admits.
    virtual bool add(const FolderShare& share) = 0;
    virtual bool remove(const std::wstring& name) = 0;
};

// The user shares of the Samba server, through its "net usershare" program
// (started directly, never through a shell, and given a time limit).
class SambaUserShares : public NetworkShares {
public:
    explicit SambaUserShares(std::string program = "/usr/bin/net") : m_program(std::move(program)) {}

    bool exists(const std::wstring& name) override;
    bool add(const FolderShare& share) override;
    bool remove(const std::wstring& name) override;

private:
    std::string m_program;
};

// The shares the system uses: Samba's, unless a test put others in place.
NetworkShares& networkShares();
// Returns the shares replaced; null puts Samba's back.
std::shared_ptr<NetworkShares> setNetworkShares(std::shared_ptr<NetworkShares> shares);

} // namespace platform
