#include "nestavor_old/streamClient.h"

#include "nestavor_old/SocketErrorCode.h"
#include "nestavor_old/SocketSend.h"

#include <sys/socket.h>

#include <chrono>

bool streamClient::sendAndWait(int id, const CommMessage& message, const std::function<void()>& takeResults)
{
    std::lock_guard request(m_requestMutex);
    return sendAndWaitHeld(id, message, takeResults);
}

bool streamClient::sendAndWaitHeld(int id, const CommMessage& message, const std::function<void()>& takeResults)
{
    if (id < 0 || id >= kIdCount)
        return false;
    int timeout;
    {
        std::lock_guard lock(m_mutex);
        m_success[id] = false;
        m_signalled[id] = false;
        m_waiting[id] = true;
        timeout = m_timeout;
    }
    const auto bytes = message.encode();
    const int sendError = sendMessage(CONNECTION_COMM, bytes.data(), bytes.size(), nullptr, 0);
    std::unique_lock lock(m_mutex);
    if (sendError != 0)
    {
        m_waiting[id] = false;
        lock.unlock();
        report("sendAndWait(): send() ret SOCKET_ERROR", true, 0);
        return false;
    }
    m_wake.wait_for(lock, std::chrono::milliseconds(timeout), [&] { return m_signalled[id] || m_commLost; });
    m_waiting[id] = false;
    const bool answered = m_signalled[id];
    const bool lost = m_commLost;
    const bool succeeded = m_success[id];
    lock.unlock();
    if (!answered)
    {
        // A lost connection has already said why.
        if (!lost)
            report("sendAndWait(): WaitForSingleObject() ret WAIT_TIMEOUT", true, 0);
        return false;
    }
    if (!succeeded)
    {
        report("sendAndWait(): an error was returned by the server", true, 0);
        return false;
    }
    if (takeResults)
        takeResults();
    return true;
}

bool streamClient::ask(const CommMessage& message, const std::function<void()>& takeResults)
{
    return checkConnection(CONNECTION_COMM) && sendAndWait(message.id, message, takeResults);
}

std::int32_t streamClient::askInt(int id, std::int32_t param1)
{
    CommMessage message;
    message.id = id;
    message.param1 = param1;
    std::int32_t result = -1;
    ask(message, [&] { result = intResult(id); });
    return result;
}

bool streamClient::askCine(const CommMessage& message, void* buffer, std::size_t capacity)
{
    if (!checkConnection(CONNECTION_COMM))
        return false;
    // The target belongs to this request alone: no other request runs while
    // it is set.
    std::lock_guard request(m_requestMutex);
    {
        std::lock_guard lock(m_mutex);
        m_cineBuffer = buffer;
        m_cineCapacity = capacity;
    }
    const bool copied = sendAndWaitHeld(message.id, message, {});
    std::lock_guard lock(m_mutex);
    m_cineBuffer = nullptr;
    m_cineCapacity = 0;
    return copied;
}

bool streamClient::sendOnData(const CommMessage& message, const std::string& who, const std::uint8_t* extra,
                              std::size_t extraBytes)
{
    if (!checkConnection(CONNECTION_DATA))
        return false;
    const auto bytes = message.encode();
    const int sendError = sendMessage(CONNECTION_DATA, bytes.data(), bytes.size(), extra, extraBytes);
    if (sendError == 0)
        return true;
    report(who + "(): send() ret SOCKET_ERROR", true, wsaErrorCode(sendError));
    return false;
}

int streamClient::sendMessage(int connection, const std::uint8_t* bytes, std::size_t count, const std::uint8_t* extra,
                              std::size_t extraBytes)
{
    // The parts go out together: nothing of another request comes between.
    std::lock_guard sendLock(m_sendMutex[connection]);
    int fd, timeout;
    {
        std::lock_guard lock(m_mutex);
        fd = m_conn[connection].socket;
        timeout = m_timeout;
    }
    std::size_t sent = 0, extraSent = 0;
    int error = sendWhole(fd, bytes, count, timeout, sent);
    if (error == 0 && extraBytes > 0)
        error = sendWhole(fd, extra, extraBytes, timeout, extraSent);
    // A message cut part-way would have the host take what follows for its
    // rest: the connection is ended, and its monitor tells it is lost.
    if (error != 0 && sent + extraSent > 0)
        ::shutdown(fd, SHUT_RDWR);
    return error;
}
