#pragma once

#include "../platformdicom/DicomToolFixture.h"
#include "platform/ChildOutput.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

// The driver manager reads its driver list once, at its first use by any
// test: the private one is set before the first test runs.
class MariaDbOdbcEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ::setenv("ODBCSYSINI", m_folder.path().c_str(), 1);
        ::setenv("ODBCINI", (m_folder.path() / "odbc.ini").c_str(), 1);
        std::ofstream(m_folder.path() / "odbcinst.ini")
            << "[MySQL ODBC 3.51 Driver]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so\n";
        std::ofstream(m_folder.path() / "odbc.ini") << "";
    }

private:
    ScratchFolder m_folder;
};

// A MariaDB server of the test's own: a data folder made with
// mariadb-install-db, a private socket and a free loopback port, ended with
// the object. The ODBC driver manager reads a private ODBCSYSINI in which
// the MariaDB driver stands under the name the connection text asks for
// (MariaDbOdbcEnvironment).
class MariaDbServer {
public:
    explicit MariaDbServer(const std::filesystem::path& folder) : m_folder(folder)
    {
        const std::string data = (folder / "data").string();
        // A temporary folder of its own: a server starting up removes the
        // temporary tables it finds in its folder, those of another server
        // bootstrapping beside it in /tmp among them.
        const std::filesystem::path temporary = folder / "tmp";
        std::filesystem::create_directories(temporary);
        const QString tmpdir = QString::fromStdString("--tmpdir=" + temporary.string());
        if (runDicomProgram({"mariadb-install-db", "--no-defaults", QString::fromStdString("--datadir=" + data),
                             tmpdir, "--user=root", "--auth-root-authentication-method=normal",
                             "--skip-test-db"}) != 0)
            return;
        m_port = dicomFreePort();
        auto started = kvz::Process::spawn(
            {"/usr/sbin/mariadbd", "--no-defaults", QString::fromStdString("--datadir=" + data), tmpdir,
             QString::fromStdString("--socket=" + socket()), QString::fromStdString("--port=" + std::to_string(m_port)),
             "--bind-address=127.0.0.1", "--user=root", "--skip-name-resolve", "--innodb-buffer-pool-size=8M",
             "--skip-log-bin", QString::fromStdString("--pid-file=" + (folder / "mariadb.pid").string())});
        if (started.isRight())
            m_process = std::move(started.right());
        m_ready = m_process.waitable() && kvztest::waitForLoopbackListener(m_port);
    }
    ~MariaDbServer()
    {
        m_process.kill();
        m_process.wait();
    }
    MariaDbServer(const MariaDbServer&) = delete;
    MariaDbServer& operator=(const MariaDbServer&) = delete;

    bool ready() const { return m_ready; }
    int port() const { return m_port; }
    std::string socket() const { return (m_folder / "mariadb.sock").string(); }

    // What the mariadb client prints for the statements, run as root over the
    // socket (tab-separated, no column names).
    std::string sql(const std::string& statements) const
    {
        const auto child = platform::runForOutput(
            "/usr/bin/mariadb", {"--no-defaults", "-S", socket(), "-u", "root", "-N", "-B", "-e", statements},
            1 << 20, std::chrono::seconds(30));
        return child.output;
    }

private:
    std::filesystem::path m_folder;
    int m_port = 0;
    kvz::Process m_process;
    bool m_ready = false;
};
