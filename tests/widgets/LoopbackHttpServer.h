#pragma once

#include "platform/ScratchFolder.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// python3's http.server serving a folder on 127.0.0.1 at a port it picks
// itself, for as long as the object lives; over TLS with the certificate and
// key of a PEM file when one is given. port() is 0 when it did not start.
class LoopbackHttpServer {
public:
    explicit LoopbackHttpServer(const std::string& folder, const std::string& certificate = {})
    {
        static const char* const script =
            "import functools, http.server, ssl, sys\n"
            "handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])\n"
            "server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)\n"
            "if len(sys.argv) > 2:\n"
            "    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
            "    context.load_cert_chain(sys.argv[2])\n"
            "    server.socket = context.wrap_socket(server.socket, server_side=True)\n"
            "print('Serving HTTP on 127.0.0.1 port %d' % server.server_address[1], flush=True)\n"
            "server.serve_forever()\n";
        int out[2];
        if (pipe(out) != 0)
            return;
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, STDERR_FILENO);
            if (certificate.empty())
                execlp("python3", "python3", "-c", script, folder.c_str(), static_cast<char*>(nullptr));
            else
                execlp("python3", "python3", "-c", script, folder.c_str(), certificate.c_str(),
                       static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        m_pid = pid;
        m_port = readPort(out[0]);
        m_output = out[0];
    }
    ~LoopbackHttpServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0)
            close(m_output);
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return m_port; }
    std::wstring url(const std::string& file, const std::string& scheme = "http") const
    {
        const std::string text = scheme + "://127.0.0.1:" + std::to_string(m_port) + "/" + file;
        return std::wstring(text.begin(), text.end());
    }

private:
    // A self-signed certificate for 127.0.0.1 with its key, in one PEM file
    // of the folder; empty when openssl could not make it.
    static std::string selfSignedCertificate(const std::string& folder)
    {
        const std::string key = folder + "/key.pem";
        const std::string certificate = folder + "/certificate.pem";
        const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 1 -keyout '" +
                                    key + "' -out '" + certificate + "' >/dev/null 2>&1 && cat '" + key + "' >> '" +
                                    certificate + "'";
        return std::system(command.c_str()) == 0 ? certificate : std::string();
    }
    friend class SelfSignedHttpsServer;

    // "Serving HTTP on 127.0.0.1 port 43210 (http://127.0.0.1:43210/) ..."
    static int readPort(int fd)
    {
        std::string line;
        pollfd wait{fd, POLLIN, 0};
        char ch = 0;
        while (poll(&wait, 1, 10000) > 0 && read(fd, &ch, 1) == 1 && ch != '\n')
            line += ch;
        const auto at = line.find(" port ");
        return at == std::string::npos ? 0 : std::atoi(line.c_str() + at + 6);
    }

    pid_t m_pid = 0;
    int m_port = 0;
    int m_output = -1;
};

// The server over TLS with a certificate of its own that no authority
// signed: every client that checks certificates must refuse it.
class SelfSignedHttpsServer {
public:
    explicit SelfSignedHttpsServer(const std::string& folder)
        : m_server(folder, LoopbackHttpServer::selfSignedCertificate(m_keys.path().string()))
    {
    }
    int port() const { return m_server.port(); }
    std::wstring url(const std::string& file) const { return m_server.url(file, "https"); }

private:
    ScratchFolder m_keys;
    LoopbackHttpServer m_server;
};
