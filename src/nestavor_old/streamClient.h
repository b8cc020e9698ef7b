#pragma once

// The transport of the research streaming client: the command and data
// connections to the host, one monitor thread per connection, the reader of
// the command connection, request-and-wait, and the data stream parser. One
// client per process.

#include "nestavor_old/CommMessage.h"
#include "nestavor_old/dataParser.h"
#include "nestavor_old/nestavorTypes.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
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

    streamClient();
    ~streamClient();
    streamClient(const streamClient&) = delete;
    streamClient& operator=(const streamClient&) = delete;

    // The client of the process: made with the first exported object, ended
    // with the last; null while none lives.
    static streamClient* current();
    static void create();
    static void destroy();

    bool connect(const std::string& host, int connection);
    bool isConnected(int connection) const;
    bool checkConnection(int connection);
    bool disconnect(int connection);
    // `takeResults` runs on success while the request still holds the client,
    // so no other thread's request changes the shared results under it.
    bool sendAndWait(int id, const CommMessage& message, const std::function<void()>& takeResults = {});

    // A request on the command connection: the connection is checked, the
    // message sent and its reply awaited.
    bool ask(const CommMessage& message, const std::function<void()>& takeResults = {});
    // The integer result of the request; -1 when it failed.
    std::int32_t askInt(int id, std::int32_t param1 = 0);
    // Request 23 with the caller's buffer as the target of the frame.
    bool askCine(const CommMessage& message, void* buffer, std::size_t capacity);
    // A one-way request on the data connection, then `extra` bytes; a failed
    // send is reported as "<who>(): send() ret SOCKET_ERROR" with its code.
    bool sendOnData(const CommMessage& message, const std::string& who, const std::uint8_t* extra = nullptr,
                    std::size_t extraBytes = 0);

    void report(const std::string& text, bool isError, int code);

    // The host listens on this port and the next one; tests move it off the
    // privileged ports.
    void setPortBase(int port) { m_portBase = port; }
    void setTimeout(int milliseconds);
    void setMessaging(bool on);
    std::string lastError() const;
    // The data callback goes to the client and to its parser.
    void setCallback(DataCallback callback);
    void setParamCallback(ParamCallback callback);
    dataParser& parser() { return m_parser; }

    // The results of the last replies.
    std::int32_t intResult(int id) const;
    std::string textResult() const;
    std::vector<std::string> lines() const;
    void clearLines();
    uParam param() const;
    void clearParam();
    uDataDesc dataDescriptor() const;
    std::int32_t intValue() const;
    std::string textValue() const;
    uTGC tgcValue() const;
    uRect rectValue() const;
    uCurve curveValue() const;
    uPoint pointValue() const;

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
    void endMonitor(int connection);
    void stopMonitor(int connection);
    void closeByMonitor(int connection);
    bool interpretHeader();
    void interpretPayload();
    void storeLines(std::size_t size);
    void complete(int id);
    void failPending();
    bool sendAndWaitHeld(int id, const CommMessage& message, const std::function<void()>& takeResults);
    // Sends a message and the bytes that follow it; 0, or the errno.
    int sendMessage(int connection, const std::uint8_t* bytes, std::size_t count, const std::uint8_t* extra,
                    std::size_t extraBytes);

    mutable std::mutex m_mutex;  // connections, slots, results, settings
    std::condition_variable m_wake;
    std::mutex m_requestMutex;   // one request at a time
    std::array<std::mutex, 2> m_sendMutex;  // a socket is not closed under a send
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

    // One integer result per id: a notification arriving between a reply and
    // its reader would otherwise take the reply's place.
    std::array<std::int32_t, kIdCount> m_intResults;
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

    dataParser m_parser;
};
