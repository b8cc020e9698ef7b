/*
 * Runs the controller's line protocol over one kvz::SerialPort, entirely on the calling thread. A
 * command passes through the same steps each time: checkPort refuses a missing or closed port,
 * sendRequest drains old input and writes the line with its CR, and one of the two Execute methods
 * collects the reply. The hello test and the baud-rate change add an exact comparison of that
 * reply and close the port when it differs. Problems come back as false plus a text sent through
 * report, so Connect has to succeed before a command can.
 */
#include "breastscan/TrustMotorInterface.h"

#include "utility/SerialPort.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <new>
#include <thread>

namespace {

constexpr unsigned kReceiveSize = 2048;
constexpr unsigned kLineBaud = 9600;
constexpr unsigned kCharacterSize = 8;
constexpr int kLocalPolls = 5;
constexpr char kTerminator = '\r';
const char* const kHello = "SWH,IOIBCBWF";
const char* const kHelloReply = "_SWH,IOIBCBWF";
const char* const kBaudReply = "_SCM";
const char* const kNoResponse = "No or Imcomplete Response";
// In these texts %1 and %2 are the file and line that report fills in itself; %3 is the first
// argument of its caller, wherever it stands in the sentence.
const char* const kExecuteWithoutPort =
    "ERROR: Invalid serial port object! Cannot execute command: %3 (Reported in %1 at line %2)";
const char* const kExecuteOnClosedPort =
    "ERROR: Serial port is not open! Cannot execute command: %3 (Reported in %1 at line %2)";
constexpr std::array<unsigned, 10> kBaudRates{2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200, 230400, 460800};

// Caps the value before the cast: 4294967295 becomes INT_MAX, where a bare cast would give -1.
int waitLimit(unsigned timeoutMs)
{
    return static_cast<int>(std::min<unsigned>(timeoutMs, INT_MAX));
}

} // namespace

const uint32_t TrustMotorInterface::m_TimeOutInMilliseconds = 1000;

struct TrustMotorInterface::Private {
    // Declared first so that it is destroyed last, after the signal.
    std::unique_ptr<kvz::SerialPort> port;
    MessageSignal messages;
};

TrustMotorInterface::TrustMotorInterface() : d(std::make_unique<Private>())
{
    try {
        d->port = std::make_unique<kvz::SerialPort>(kReceiveSize);
    } catch (const std::exception&) {
        // A null port is a state the other methods expect: Connect, Disconnect and checkPort
        // report it, GetSerialPort gives -1 and IsPortConnected false.
        d->port.reset();
    }
}

TrustMotorInterface::~TrustMotorInterface()
{
    d->messages.disconnect_all_slots();
}

// The arguments must be strings, so callers convert numbers first. The multi-argument arg()
// replaces all placeholders in one pass, which keeps a "%1" inside a command or a motor reply from
// being expanded. The slots run on the calling thread before this returns, so a slow listener
// delays the exchange.
template <typename... Args>
void TrustMotorInterface::report(int line, const char* text, const Args&... args)
{
    d->messages(QString::fromLatin1(text).arg(QStringLiteral(__FILE__), QString::number(line), args...));
}

boost::signals2::connection TrustMotorInterface::ConnectToMessageSignals(const MessageSignal::slot_type& slot)
{
    return d->messages.connect(slot, boost::signals2::at_back);
}

int TrustMotorInterface::GetSerialPort() const
{
    if (!d->port || !d->port->isOpen())
        return -1;
    return d->port->port();
}

bool TrustMotorInterface::IsPortConnected() const
{
    return d->port && d->port->isOpen();
}

bool TrustMotorInterface::Connect(unsigned int port)
{
    if (!d->port) {
        report(__LINE__, "ERROR: Invalid serial port object! (Reported in %1 at line %2)");
        return false;
    }
    if (d->port->isOpen()) {
        // Read before the close, because the error text needs the number of the port that was
        // open.
        const int openPort = d->port->port();
        if (!d->port->close()) {
            report(__LINE__,
                   "ERROR: The current serial port (COM%3) cannot be closed in order to open a new port "
                   "(Reported in %1 at line %2)",
                   QString::number(openPort));
            return false;
        }
    }
    if (d->port->open(static_cast<int32_t>(port), kLineBaud, kvz::SerialPort::ParityNone,
                      kvz::SerialPort::FlowControlNone, kvz::SerialPort::StopBitsOne, kCharacterSize))
        return true;
    report(__LINE__, "ERROR: Cannot open the specified serial port COM%3 (Reported in %1 at line %2)",
           QString::number(port));
    return false;
}

// A port that is already closed counts as success with an INFO text, so a second call in a row
// still returns true.
bool TrustMotorInterface::Disconnect()
{
    if (!d->port) {
        report(__LINE__, "ERROR: Invalid serial port object. Cannot disconnect the motor. (Reported in %1 at line %2)");
        return false;
    }
    if (!d->port->isOpen()) {
        report(__LINE__,
               "INFO: No serial port is open.  Disconnection is unnecessary. (Reported in %1 at line %2)");
        return true;
    }
    const int openPort = d->port->port();
    if (d->port->close())
        return true;
    report(__LINE__, "ERROR: The current serial port (COM%3) cannot be closed (Reported in %1 at line %2)",
           QString::number(openPort));
    return false;
}

// The command is null for callers whose texts stop at %2; with a command, both texts need a %3.
// The reported line lies in this method, so the wording, not the line number, tells which
// operation was refused.
bool TrustMotorInterface::checkPort(const char* missingText, const char* closedText, const QString* command)
{
    const bool missing = !d->port;
    if (!missing && d->port->isOpen())
        return true;
    const char* text = missing ? missingText : closedText;
    if (command)
        report(__LINE__, text, *command);
    else
        report(__LINE__, text);
    return false;
}

// Whatever the port still holds belongs to an earlier exchange (a reply
// that came after its time-out); it must not pass for this command's reply.
bool TrustMotorInterface::sendRequest(const QString& command)
{
    std::array<char, kReceiveSize> stale;
    // One read takes at most 2048 bytes, so the loop goes on until a read brings nothing.
    while (d->port->read(stale.data(), static_cast<unsigned>(stale.size())) > 0) {
    }
    QByteArray request = command.toLatin1();
    request.append(kTerminator);
    const auto size = static_cast<unsigned>(request.size());
    // The CR counts too: the 12 characters of the hello command need 13 bytes written, and a
    // partial write is a failure.
    if (d->port->write(request.constData(), size) >= size)
        return true;
    report(__LINE__, "ERROR: The Trust command (%3) was not sent successfully. (Reported in %1 at line %2)",
           command);
    return false;
}

// The response is touched only after the command was sent. A refused port or a failed send leaves
// the caller's text, a time-out leaves the no-response text, and success gives the reply without
// its CR.
bool TrustMotorInterface::ExecuteCommandBuiltInParcer(QString command, QString& response, unsigned int timeoutMs)
{
    if (!checkPort(kExecuteWithoutPort, kExecuteOnClosedPort, &command) || !sendRequest(command))
        return false;
    response = QString::fromLatin1(kNoResponse);
    std::array<char, kReceiveSize> reply;
    const unsigned count =
        d->port->readUntil(reply.data(), static_cast<unsigned>(reply.size()), kTerminator, waitLimit(timeoutMs));
    if (count > 0) {
        // The count includes the CR: "_SCM" and its CR make 5, and 4 characters are kept.
        response = QString::fromLatin1(reply.data(), static_cast<int>(count) - 1);
        return true;
    }
    report(__LINE__,
           "ERROR: Trust Motor Incomplete Response or Wait Timeout! The Trust command was %3. (Reported in %1 at "
           "line %2)",
           command);
    return false;
}

// Unlike the built-in variant, a time-out leaves in the response whatever partial text arrived,
// and the error text quotes it.
bool TrustMotorInterface::ExecuteCommandLocalParser(QString command, QString& response, unsigned int timeoutMs)
{
    if (!checkPort(kExecuteWithoutPort, kExecuteOnClosedPort, &command) || !sendRequest(command))
        return false;
    std::array<char, kReceiveSize> collected;
    unsigned count = 0;
    // A fifth of the time-out, rounded to the nearest millisecond: 1000 gives 200 and 1003 gives
    // 201. Five such pauses add up to about the whole time-out.
    const auto pause = std::chrono::milliseconds(static_cast<long long>(timeoutMs * 0.2 + 0.5));
    for (int polls = 0; polls < kLocalPolls && count < collected.size();) {
        // Each read appends behind the earlier bytes, so a reply split into "_SC" and "M" plus CR
        // is joined before the search. A full buffer without a CR ends the loop early.
        count += d->port->read(collected.data() + count, static_cast<unsigned>(collected.size()) - count);
        response = QString::fromLatin1(collected.data(), static_cast<int>(count));
        const int end = response.indexOf(QLatin1Char(kTerminator));
        if (end >= 0) {
            response.truncate(end);
            return true;
        }
        std::this_thread::sleep_for(pause);
        ++polls;
    }
    report(__LINE__,
           "ERROR: Trust Motor Incomplete Response or Wait Timeout! The Trust command was %3.  The motor response "
           "was %4. (Reported in %1 at line %2)",
           command, response);
    return false;
}

// A failed exchange returns false with the port still open. A reply that arrives but differs
// closes the port, so the next command needs a new Connect. The line comes from the caller, so
// that the mismatch text points to the test that failed.
bool TrustMotorInterface::compareReply(const QString& command, const QString& expected, unsigned int timeoutMs,
                                       const char* mismatchText, int line)
{
    QString reply;
    if (!ExecuteCommandBuiltInParcer(command, reply, timeoutMs))
        return false;
    if (reply == expected)
        return true;
    report(line, mismatchText, command, reply);
    d->port->close();
    return false;
}

// The port is checked here as well as in the exchange, so that a refusal names the hello test
// instead of a command.
bool TrustMotorInterface::PerformHelloTest(unsigned int timeoutMs)
{
    if (!checkPort("ERROR: Invalid serial port object! Cannot perform Hello test! (Reported in %1 at line %2)",
                   "ERROR: Serial port is not open! Cannot perform Hello test! (Reported in %1 at line %2)", nullptr))
        return false;
    return compareReply(QString::fromLatin1(kHello), QString::fromLatin1(kHelloReply), timeoutMs,
                        "ERROR: Unmatched String in Hello Test! The sent command was %3. The motor response was "
                        "%4. (Reported in %1 at line %2)",
                        __LINE__);
}

// The rate is checked before the port, so an unlisted one is refused without any traffic. For
// 19200 the command is "SCM,19200", and the accepted reply is "_SCM" without the rate.
bool TrustMotorInterface::SetBaudRate(unsigned int baud, unsigned int timeoutMs)
{
    if (std::find(kBaudRates.begin(), kBaudRates.end(), baud) == kBaudRates.end()) {
        report(__LINE__,
               "ERROR: Invalid baud rate (%3) to set! The value must be one of the following: "
               "[2400,4800,9600,14400,19200,38400,57600,115200,230400,460800]. (Reported in %1 at line %2)",
               QString::number(baud));
        return false;
    }
    if (!checkPort("ERROR: Invalid serial port object! Cannot set baud rate! (Reported in %1 at line %2)",
                   "ERROR: Serial port is not open! Cannot set baud rate! (Reported in %1 at line %2)", nullptr))
        return false;
    return compareReply(QStringLiteral("SCM,%1").arg(baud), QString::fromLatin1(kBaudReply), timeoutMs,
                        "ERROR: Failed to set baud rate! The sent command was %3. The motor response was %4. "
                        "(Reported in %1 at line %2)",
                        __LINE__);
}
