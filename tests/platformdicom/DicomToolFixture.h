#pragma once

#include "../platform/ScratchFolder.h"
#include "LoopbackListener.h"
#include "dicom/CDicomBase.h"
#include "platform/CString.h"
#include "platform/Message.h"
#include "platform/MessageQueue.h"
#include "platform/ProfileStore.h"
#include "platform/Window.h"
#include "sysutil/sysutil.h"
#include "utility/Process.h"

#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

// A free TCP port of 127.0.0.1 (nothing listens on it once this returns).
inline int dicomFreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// One of DCMTK's tools serving on a free loopback port; the port number is
// appended to the arguments.
class DicomTool {
public:
    explicit DicomTool(QStringList programAndArguments) : DicomTool(dicomFreePort(), programAndArguments, true) {}
    // For a tool that reads its port from its configuration.
    DicomTool(int port, QStringList programAndArguments, bool appendPort = false) : m_port(port)
    {
        if (appendPort)
            programAndArguments << QString::number(m_port);
        auto started = kvz::Process::spawn(programAndArguments);
        if (started.isRight())
            m_process = std::move(started.right());
        m_ready = m_process.waitable() && kvztest::waitForLoopbackListener(m_port);
    }
    ~DicomTool()
    {
        m_process.kill();
        m_process.wait();
    }
    DicomTool(const DicomTool&) = delete;
    DicomTool& operator=(const DicomTool&) = delete;

    bool ready() const { return m_ready; }
    int port() const { return m_port; }

private:
    int m_port = 0;
    kvz::Process m_process;
    bool m_ready = false;
};

// Runs a DCMTK program to its end; its exit code.
inline int runDicomProgram(const QStringList& programAndArguments)
{
    auto started = kvz::Process::spawn(programAndArguments);
    if (!started.isRight())
        return -1;
    return started.right().wait();
}

// What a command line of the test's own printed (standard error with it),
// through a file; its exit status goes to status.
inline std::string dicomToolOutput(const std::string& command, const std::filesystem::path& into,
                                   int* status = nullptr)
{
    const int result = std::system((command + " > '" + into.string() + "' 2>&1").c_str());
    if (status)
        *status = result;
    std::ifstream in(into);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text dcmdump prints for a file.
inline std::string dicomDump(const std::filesystem::path& file, const std::filesystem::path& into)
{
    int status = 0;
    std::string text = dicomToolOutput("dcmdump '" + file.string() + "'", into, &status);
    return status == 0 ? text : std::string();
}

// The objects an export makes of pictures for a send, as it hands them to
// the services.
inline std::vector<std::wstring> dicomMadeObjects(const std::vector<std::wstring>& pictures)
{
    std::vector<CString> made;
    for (const std::wstring& picture : pictures)
        CDicomBase::GetFilesForDICOM(picture.c_str(), &made);
    std::vector<std::wstring> paths;
    for (const CString& object : made)
        paths.push_back(object.str());
    return paths;
}

inline bool dicomAnyExists(const std::vector<std::wstring>& files)
{
    return std::any_of(files.begin(), files.end(),
                       [](const std::wstring& file) { return std::filesystem::exists(file); });
}

// The files directly in a folder; 0 for a folder that is not there.
inline std::size_t dicomFileCount(const std::filesystem::path& folder)
{
    std::error_code error;
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        count += entry.is_regular_file() ? 1 : 0;
    return count;
}

// A dcmprscp configuration of one printer "PRINTSCP" on that port, keeping
// what it prints in the database folder; it takes the film session and film
// box values that a print device of ours sends by default.
inline void writePrintPeerConfig(const std::filesystem::path& config, int port, const std::filesystem::path& spool,
                                 const std::filesystem::path& database)
{
    std::ofstream(config) << "[[GENERAL]]\n[PRINT]\nDirectory = " << spool.string()
                          << "\n[DATABASE]\nDirectory = " << database.string()
                          << "\n[[COMMUNICATION]]\n[PRINTSCP]\nAetitle = PRINTSCP\nHostname = localhost\nPort = "
                          << port
                          << "\nType = LOCALPRINTER\nDisplayFormat = 1,1\\1,2\\2,2\\2,3\nFilmSizeID = 8INX10IN\n"
                             "MediumType = PAPER\\BLUE FILM\nFilmDestination = PROCESSOR\n"
                             "MagnificationType = REPLICATE\\BILINEAR\nBorderDensity = BLACK\\WHITE\n"
                             "EmptyImageDensity = BLACK\\WHITE\nSupportsTrim = true\n"
                             "MaxPDU = 32768\nImplicitOnly = false\nSupports12Bit = false\n";
}

// The files dcmprscp stored in its database folder whose names start so
// ("SP": stored print objects, one a film; "HG": the films' images).
inline std::vector<std::filesystem::path> printPeerObjects(const std::filesystem::path& database, const char* prefix)
{
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(database))
        if (entry.is_regular_file() && entry.path().filename().string().rfind(prefix, 0) == 0)
            found.push_back(entry.path());
    return found;
}

// A profile of its own, and a window on the test thread that records the
// messages posted to it.
class DicomServiceTest : public ::testing::Test {
protected:
    struct Notice {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    void SetUp() override
    {
        platform::ProfileStore::setFolder(scratch.path() / "profile");
        window = platform::createWindow([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (message == WM_TIMER)
                timedOut = true;
            else
                notices.push_back({message, wParam, lParam});
            return 0;
        });
    }
    void TearDown() override
    {
        platform::destroyWindow(window);
        platform::ProfileStore::setFolder({});
    }

    void setPeer(const wchar_t* service, const wchar_t* aeTitle, int port)
    {
        const std::wstring section = std::wstring(L"Settings\\DICOM\\") + service;
        sysutil::WriteProfileStringW(section.c_str(), L"AETitle", aeTitle);
        sysutil::WriteProfileStringW(section.c_str(), L"Host", L"127.0.0.1");
        sysutil::WriteProfileInt(section.c_str(), L"Port", port);
    }

    // Handles the window's messages until done says so; false after thirty
    // seconds without it.
    bool pumpUntil(const std::function<bool()>& done)
    {
        timedOut = false;
        platform::setTimer(window, 1, 30000);
        MSG msg;
        while (!done() && !timedOut && platform::getMessage(msg))
            platform::dispatchMessage(msg);
        platform::killTimer(window, 1);
        return done();
    }

    ScratchFolder scratch;
    HWND window = nullptr;
    std::vector<Notice> notices;
    bool timedOut = false;
};
