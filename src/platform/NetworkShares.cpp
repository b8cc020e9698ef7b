#include "platform/NetworkShares.h"

#include "platform/ChildOutput.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>
#include <sstream>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kShareListBound = 1 << 20;
constexpr std::chrono::seconds kShareProgramTime(20);

platform::ChildOutput runShareProgram(const std::string& program, std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "usershare");
    return platform::runForOutput(program, arguments, kShareListBound, kShareProgramTime);
}

bool shareProgramDone(const platform::ChildOutput& run)
{
    return run.outcome == platform::ChildOutput::Outcome::Exited && run.exitCode == 0;
}

bool sameShareName(std::string a, std::string b)
{
    const auto lower = [](std::string& text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    };
    lower(a);
    lower(b);
    return a == b;
}

std::mutex& sharesMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<platform::NetworkShares>& installedShares()
{
    static std::shared_ptr<platform::NetworkShares> shares = std::make_shared<platform::SambaUserShares>();
    return shares;
}

} // namespace

namespace platform {

bool SambaUserShares::exists(const std::wstring& name)
{
    // "list" with a plain name answers that name alone, one per line.
    const ChildOutput run = runShareProgram(m_program, {"list", toUtf8(name)});
    if (!shareProgramDone(run))
        return false;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (sameShareName(line, toUtf8(name)))
            return true;
    }
    return false;
}

bool SambaUserShares::add(const FolderShare& share)
{
    // Everyone the server admits may read; guests are admitted only when
    // the share says so. Samba keeps no limit of connections per user share.
    return shareProgramDone(runShareProgram(m_program, {"add", toUtf8(share.name), toUtf8(share.path),
                                                        toUtf8(share.remark), "Everyone:R",
                                                        share.guestAccess ? "guest_ok=y" : "guest_ok=n"}));
}

bool SambaUserShares::remove(const std::wstring& name)
{
    return shareProgramDone(runShareProgram(m_program, {"delete", toUtf8(name)}));
}

NetworkShares& networkShares()
{
    std::lock_guard lock(sharesMutex());
    return *installedShares();
}

std::shared_ptr<NetworkShares> setNetworkShares(std::shared_ptr<NetworkShares> shares)
{
    std::lock_guard lock(sharesMutex());
    if (!shares)
        shares = std::make_shared<SambaUserShares>();
    return std::exchange(installedShares(), std::move(shares));
}

} // namespace platform
