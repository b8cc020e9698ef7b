#pragma once

// The transport of the research streaming client: the command and data
// connections to the host, one monitor thread per connection, the reader of
// the command connection and request-and-wait. One client per process.

#include "nestavor_old/CommMessage.h"
#include "nestavor_old/DataStreamFramer.h"
#include "nestavor_old/nestavorTypes.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

enum
{
    CONNECTION_COMM = 0,
    CONNECTION_DATA = 1
};

class streamClient
{
public:
    static constexpr int kIdCount = 50;
    static constexpr std::size_t kPayloadBufferSize = 5033164;
    static constexpr std::size_t kDataReceiveSize = 4194304;

    streamClient();
    ~streamClient();
    streamClient(const streamClient&) = delete;
    streamClient& operator=(const streamClient&) = delete;

    bool connect(const std::string& host, int connection);
    bool checkConnection(int connection);
    bool disconnect(int connection);
    // `takeResults` runs on success while the request still holds the client,
    // so no other thread's request changes the shared results under it.
    bool sendAndWait(int id, const CommMessage& message, const std::function<void()>& takeResults = {});

    void report(const std::string& text, bool isError, int code);

    // The host listens on this port and the next one; tests move it off the
    // privileged ports.
    void setPortBase(int port) { m_portBase = port; }
    void setTimeout(int milliseconds) { m_timeout = milliseconds; }
    void setMessaging(bool on);
    std::string lastError() const;
    void setCallback(DataCallback callback);
    void setParamCallback(ParamCallback callback);

    // The results of the last replies.
    std::int32_t intResult() const;
    std::string textResult() const;
    std::vector<std::string> lines() const;
    uParam param() const;
    uDataDesc dataDescriptor() const;
    std::int32_t intValue() const;
    std::string textValue() const;
    uTGC tgcValue() const;
    uRect rectValue() const;
    uCurve curveValue() const;
    uPoint pointValue() const;
    // The caller's buffer for a cine frame requested on the command connection.
    void setCineTarget(void* buffer, std::size_t capacity);

private:
    struct Connection
    {
        int socket = -1;
        int wakeFd = -1;
        bool connected = false;
        bool attemptDone = false;
        std::thread monitor;
    };

    std::uint32_t lookupAddress(const std::string& host);
    bool establishConnection(std::uint32_t address, int connection);
    void monitorConnection(int connection);
    bool readComm(int fd, bool& closed);
    bool readData(int fd, bool& closed);
    bool isConnected(int connection) const;
    void endMonitor(int connection);
    void stopMonitor(int connection);
    void closeByMonitor(int connection);
    bool interpretHeader();
    void interpretPayload();
    void complete(int id);
    void failPending();

    mutable std::mutex m_mutex;  // connections, slots, results, settings
    std::condition_variable m_wake;
    std::mutex m_requestMutex;   // one request at a time
    std::mutex m_sendMutex;      // a socket is not closed under a send
    std::array<Connection, 2> m_conn;
    int m_portBase = 525;
    int m_timeout = 5000;
    bool m_messaging = true;
    std::string m_lastError;
    DataCallback m_dataCallback = nullptr;
    ParamCallback m_paramCallback = nullptr;

    std::array<bool, kIdCount> m_success{};
    std::array<bool, kIdCount> m_waiting{};
    std::array<bool, kIdCount> m_signalled{};
    bool m_commLost = false;

    std::int32_t m_intResult = -1;
    std::string m_textResult;
    std::vector<std::string> m_lines;
    uParam m_param;
    uDataDesc m_desc;
    std::int32_t m_intValue = -1;
    std::string m_textValue;
    uTGC m_tgc;
    uRect m_rect;
    uCurve m_curve;
    uPoint m_point;
    void* m_cineBuffer = nullptr;
    std::size_t m_cineCapacity = 0;

    // Reader state of the command connection's monitor.
    std::array<std::uint8_t, CommMessage::kSize> m_header{};
    std::size_t m_headerBytes = 0;
    bool m_payloadPhase = false;
    CommMessage m_reply;
    std::vector<std::uint8_t> m_payload;
    std::size_t m_payloadBytes = 0;

    // Receive state of the data connection's monitor.
    std::vector<std::uint8_t> m_dataReceive;
    DataStreamFramer m_framer;
};
