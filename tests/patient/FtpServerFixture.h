#pragma once

#include "LoopbackListener.h"
#include "utility/Process.h"

#include <QStringList>


#include <filesystem>
#include <string>

// An FTP server of its own for a test: pyftpdlib on a free port of
// 127.0.0.1, one user with write rights in a temporary home.
class FtpServer {
public:
    static constexpr const char* kUser = "scanner";
    static constexpr const char* kPassword = "s3cret-Pass";

    explicit FtpServer(const std::filesystem::path& home) : m_home(home)
    {
        std::filesystem::create_directories(home);
        m_port = kvztest::freeLoopbackPort();
        auto started = kvz::Process::spawn({"/usr/bin/python3", "-c", kServerScript, QString::number(m_port),
                                            QString::fromStdString(home.string()), kUser, kPassword});
        if (started.isRight())
            m_process = std::move(started.right());
        m_ready = kvztest::waitForLoopbackListener(m_port);
    }
    ~FtpServer() { m_process.kill(); }

    bool ready() const { return m_ready; }
    int port() const { return m_port; }
    const std::filesystem::path& home() const { return m_home; }

private:
    // pyftpdlib's own command line holds every refused login back 3 s, which
    // only slows the tests that refuse one on purpose.
    static constexpr const char* kServerScript =
        "import sys\n"
        "from pyftpdlib.authorizers import DummyAuthorizer\n"
        "from pyftpdlib.handlers import FTPHandler\n"
        "from pyftpdlib.servers import FTPServer\n"
        "port, home, user, password = sys.argv[1:5]\n"
        "authorizer = DummyAuthorizer()\n"
        "authorizer.add_user(user, password, home, perm='elradfmwMT')\n"
        "FTPHandler.authorizer = authorizer\n"
        "FTPHandler.auth_failed_timeout = 0\n"
        "FTPServer(('127.0.0.1', int(port)), FTPHandler).serve_forever()\n";

    std::filesystem::path m_home;
    int m_port = 0;
    kvz::Process m_process;
    bool m_ready = false;
};
