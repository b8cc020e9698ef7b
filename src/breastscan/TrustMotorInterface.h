#pragma once

#include <QString>

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>

// The serial link to the Trust motor controller of the breast scanner: one
// CR-ended ASCII command line out, one CR-ended reply line back. It gives
// meaning only to the hello and the baud-rate command; every problem is
// reported as one text on the message signal. Not for use from two threads
// at once.
class TrustMotorInterface {
public:
    using MessageSignal = boost::signals2::signal<void(const QString&)>;

    static const uint32_t m_TimeOutInMilliseconds;

    TrustMotorInterface();
    virtual ~TrustMotorInterface();
    TrustMotorInterface(const TrustMotorInterface&) = delete;
    TrustMotorInterface& operator=(const TrustMotorInterface&) = delete;

    // Opens "COM<port>" at 9600 baud, 8N1, no flow control, closing any
    // open port first (the same one included).
    bool Connect(unsigned int port);
    bool Disconnect();
    bool PerformHelloTest(unsigned int timeoutMs);
    // Asks the controller to change its own rate; the local side stays at
    // 9600.
    bool SetBaudRate(unsigned int baud, unsigned int timeoutMs);
    // One exchange; the reply is read with the port's wait-for-CR read.
    bool ExecuteCommandBuiltInParcer(QString command, QString& response, unsigned int timeoutMs);
    // One exchange; the reply is collected in at most five polls.
    bool ExecuteCommandLocalParser(QString command, QString& response, unsigned int timeoutMs);
    int GetSerialPort() const;
    bool IsPortConnected() const;
    boost::signals2::connection ConnectToMessageSignals(const MessageSignal::slot_type& slot);

private:
    struct Private;

    template <typename... Args>
    void report(int line, const char* text, const Args&... args);
    bool sendRequest(const QString& command);
    bool checkPort(const char* missingText, const char* closedText, const QString* command);
    bool compareReply(const QString& command, const QString& expected, unsigned int timeoutMs,
                      const char* mismatchText, int line);

    std::unique_ptr<Private> d;
};
