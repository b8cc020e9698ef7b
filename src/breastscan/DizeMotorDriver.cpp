/*
 * Drives a motor controller by sending comma-separated text requests over a serial link and
 * checking the first word of each reply. Public calls hand their work to one motor thread through
 * run() and block for the result, so requests go out one after another. A successful search sets
 * motorFound, which exchange() demands before it uses the link. A failed exchange clears it and
 * raises portSignal, and from then on commands fail without being sent until a search succeeds
 * again.
 */
#include "breastscan/DizeMotorDriver.h"

#include "breastscan/TrustMotorInterface.h"
#include "sysutil/FTDIPort.h"
#include "sysutil/kvzLogger.h"

#include <QStringList>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <atomic>
#include <future>
#include <optional>
#include <set>
#include <thread>

namespace {

constexpr int kReplyTimeoutMs = 2000;
constexpr int kFallbackTimeoutMs = 200;
constexpr unsigned kHelloTimeoutMs = 2000;
constexpr int kPositionFailure = -8000;
constexpr int kVelocityFailure = -1;
// Bits of the status word from the GAS query; several can be set at once.
constexpr unsigned kStatusMoving = 0x04;
constexpr unsigned kStatusSettled = 0x08;
constexpr unsigned kStatusHomed = 0x40;
const char* const kSearchFunction = "CBreastscan::DizeMotorImpl::findMotorPort";

// A reply is accepted when its first field is the expected reply word. A
// controller that answers "System busy" has not done what was asked.
bool isAccepted(const QString& reply, const char* word)
{
    return !reply.isEmpty() && reply.section(QLatin1Char(','), 0, 0) == QLatin1String(word);
}

// A reply field as a number; none when the reply has no such field, 0 when
// the field is not a number.
std::optional<long> numberField(const QStringList& fields, int index, int base)
{
    if (index >= fields.size())
        return std::nullopt;
    return fields[index].toLong(nullptr, base);
}

// The caller passes its own line, so that a log entry points to the step of the search and not to
// this helper.
kvzLogger::kvzLogHelper searchLog(int line)
{
    return kvzLogger::kvzLogHelper(__FILE__, kSearchFunction, line, kvzLogger::LOG_INFO, 0);
}

} // namespace

// Owns the motor thread and the link. Between construction and destruction the link is used only
// inside run() bodies; no lock guards it, so a direct call from another thread could break into an
// exchange.
class CBreastscan::DizeMotorImpl {
public:
    DizeMotorImpl();
    ~DizeMotorImpl();

    // Runs body on the motor thread and waits for its result. On the motor
    // thread itself nothing could run it, so the call fails at once.
    template <typename Body>
    auto run(decltype(std::declval<Body>()()) failure, Body body) -> decltype(body());

    bool findMotorPort();
    bool command(const QString& request, const char* word);

    // The fields of an accepted query reply; none when the motor is not
    // found, the exchange failed (both raise the signal) or the reply was
    // not accepted.
    struct Query {
        bool exchanged = false;
        std::optional<QStringList> fields;
    };
    Query query(const char* request, const char* word);
    std::optional<unsigned> statusWord();
    bool runCommand(const QString& request, const char* word)
    {
        return run(false, [this, &request, word] { return command(request, word); });
    }
    // False means either that the bit is clear or that no status could be read. Each call sends
    // its own query, so two tests in a row may describe different moments.
    bool runStatusBit(unsigned bit)
    {
        return run(false, [this, bit] {
            const std::optional<unsigned> status = statusWord();
            return status && (*status & bit) != 0;
        });
    }

    bool onMotorThread() const { return std::this_thread::get_id() == m_threadId; }
    int replyTimeout() const { return m_replyTimeout == 0 ? kFallbackTimeoutMs : m_replyTimeout; }

    PortSignal portSignal;
    std::unique_ptr<TrustMotorInterface> link;

private:
    void createTrustMotor();
    bool exchange(const QString& request, QString& reply);

    boost::asio::io_context m_io;
    // Keeps m_io.run() from returning while nothing is posted. Declared after m_io because it is
    // built from it.
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> m_work;
    std::thread m_thread;
    std::thread::id m_threadId;
    int m_replyTimeout = kReplyTimeoutMs;
    // Atomic because findMotorPort() sets it on the caller's thread while exchange() reads and
    // clears it on the motor thread.
    std::atomic<bool> motorFound{false};
};

CBreastscan::DizeMotorImpl::DizeMotorImpl() : m_work(boost::asio::make_work_guard(m_io))
{
    m_thread = std::thread([this] { m_io.run(); });
    // Stored before any work is posted, so a body that asks onMotorThread() finds the id in place.
    m_threadId = m_thread.get_id();
    createTrustMotor();
}

CBreastscan::DizeMotorImpl::~DizeMotorImpl()
{
    // The order matters: run() needs the motor thread alive, so the port is closed first. Dropping
    // the work guard then lets m_io.run() return, without which the join would wait forever. The
    // object must not be destroyed on the motor thread, which cannot join itself.
    if (run(false, [this] { return link->IsPortConnected(); }))
        run(false, [this] { return link->Disconnect(); });
    link.reset();
    m_work.reset();
    m_thread.join();
}

void CBreastscan::DizeMotorImpl::createTrustMotor()
{
    link = std::make_unique<TrustMotorInterface>();
    // Reports go to the log as they stand: a report is never a format.
    link->ConnectToMessageSignals([](const QString& text) {
        kvzLogger::kvzLogHelper(__FILE__, "CBreastscan::DizeMotorImpl::createTrustMotor", __LINE__,
                                kvzLogger::LOG_INFO, 0)(L"%s", text.toStdWString().c_str());
    });
}

template <typename Body>
auto CBreastscan::DizeMotorImpl::run(decltype(std::declval<Body>()()) failure, Body body) -> decltype(body())
{
    using Result = decltype(body());
    // Reached when a portSignal slot calls back into the driver; waiting here would block the only
    // thread able to do the work.
    if (onMotorThread())
        return failure;
    std::promise<Result> promise;
    std::future<Result> result = promise.get_future();
    // References are enough because get() holds this frame until the result is set. Neither body
    // nor a slot it triggers may throw: the exception would leave the motor thread's function and
    // end the process.
    boost::asio::post(m_io, [&promise, &body] { promise.set_value(body()); });
    return result.get();
}

bool CBreastscan::DizeMotorImpl::exchange(const QString& request, QString& reply)
{
    if (!motorFound) {
        // The signal is raised for each refused request, not just when the motor is first lost.
        portSignal();
        return false;
    }
    if (link->ExecuteCommandBuiltInParcer(request, reply, static_cast<unsigned>(replyTimeout())))
        return true;
    motorFound = false;
    portSignal();
    return false;
}

bool CBreastscan::DizeMotorImpl::command(const QString& request, const char* word)
{
    QString reply;
    return exchange(request, reply) && isAccepted(reply, word);
}

CBreastscan::DizeMotorImpl::Query CBreastscan::DizeMotorImpl::query(const char* request, const char* word)
{
    QString reply;
    Query result;
    result.exchanged = exchange(QString::fromLatin1(request), reply);
    if (result.exchanged && isAccepted(reply, word))
        result.fields = reply.split(QLatin1Char(','));
    return result;
}

std::optional<unsigned> CBreastscan::DizeMotorImpl::statusWord()
{
    const Query reply = query("GAS,0", "_GAS");
    if (!reply.fields)
        return std::nullopt;
    // The third field is hexadecimal: "_GAS,0,48" gives 0x48, which is homed (0x40) and settled
    // (0x08) but not moving (0x04).
    const std::optional<long> status = numberField(*reply.fields, 2, 16);
    if (!status)
        return std::nullopt;
    return static_cast<unsigned>(*status);
}

bool CBreastscan::DizeMotorImpl::findMotorPort()
{
    // On the motor thread each run() below would return its failure value, so the search could not
    // find anything.
    if (onMotorThread())
        return false;
    // The search itself stays on the caller's thread and posts each step separately, so requests
    // from other threads may run between the steps.
    const auto hello = [this] { return run(false, [this] { return link->PerformHelloTest(kHelloTimeoutMs); }); };
    const auto disconnect = [this] { run(false, [this] { return link->Disconnect(); }); };
    // Tries the link as it stands first, which spares the port search when the controller still
    // answers.
    if (hello()) {
        searchLog(__LINE__)(L"Dize motor connection success");
        motorFound = true;
        return true;
    }
    if (run(false, [this] { return link->IsPortConnected(); }))
        disconnect();
    for (long port : FTDIPort::GetDIZEPortNumbers()) {
        if (!run(false, [this, port] { return link->Connect(static_cast<unsigned>(port)); }))
            continue;
        // A port gets a second hello when the first goes unanswered, before it is closed and the
        // next one is tried.
        if (hello() || hello()) {
            searchLog(__LINE__)(L"Dize motor connection success at port %d", static_cast<int>(port));
            motorFound = true;
            return true;
        }
        disconnect();
        searchLog(__LINE__)(L"Dize motor connection failure at port %d", static_cast<int>(port));
    }
    if (!runStatusBit(kStatusHomed))
        runCommand(QStringLiteral("AMH,0"), "_AMH");
    return motorFound;
}

CBreastscan::CBreastscan() : m_impl(std::make_unique<DizeMotorImpl>())
{
    m_FPV = 200;
}

CBreastscan::~CBreastscan() = default;

bool CBreastscan::ConnectMotorPort(int port)
{
    // Opens the port without setting motorFound, so commands are still refused until
    // FindMotorPort() has had a hello answered.
    return m_impl->run(false, [this, port] { return m_impl->link->Connect(static_cast<unsigned>(port)); });
}

bool CBreastscan::DisconnectMotorPort()
{
    return m_impl->run(false, [this] { return m_impl->link->Disconnect(); });
}

bool CBreastscan::IsMotorConnected()
{
    return m_impl->run(false, [this] { return m_impl->link->IsPortConnected(); });
}

int CBreastscan::GetMotorConnectedPort()
{
    return m_impl->run(-1, [this] { return m_impl->link->GetSerialPort(); });
}

bool CBreastscan::FindMotorPort()
{
    return m_impl->findMotorPort();
}

bool CBreastscan::EnableAxis()
{
    return m_impl->runCommand(QStringLiteral("ASM,0,1"), "_ASM");
}

bool CBreastscan::DisableAxis()
{
    return m_impl->runCommand(QStringLiteral("ASM,0,0"), "_ASM");
}

bool CBreastscan::MoveMotorHome()
{
    return m_impl->runCommand(QStringLiteral("AMH,0"), "_AMH");
}

bool CBreastscan::StopMotor()
{
    return m_impl->runCommand(QStringLiteral("AXM,0"), "_AXM");
}

bool CBreastscan::MoveToPosition(int position)
{
    // Position 1200 goes out as "AMT,0,1200". True says that the reply began with _AMT; motion is
    // read separately through IsMotorMoving() and IsMotorSettled().
    return m_impl->runCommand(QStringLiteral("AMT,0,%1").arg(position), "_AMT");
}

bool CBreastscan::SetMotorVelocity(int velocity)
{
    return m_impl->runCommand(QStringLiteral("SVL,0,1,%1").arg(velocity), "_SVL");
}

// The two values go out as one run of digits, as the controller's setter
// has always been sent; the matching query answers them as two fields.
bool CBreastscan::SetMotorTorque(int first, int second)
{
    return m_impl->runCommand(QStringLiteral("SLT,%1%2").arg(QString::number(first), QString::number(second)), "_SLT");
}

int CBreastscan::GetActualCurrentPosition()
{
    return m_impl->run(kPositionFailure, [this] {
        const auto reply = m_impl->query("GAP,0", "_GAP");
        // "_GAP,0,1200" gives 1200. A refused or short reply gives kPositionFailure, just as a
        // failed exchange does.
        const std::optional<long> position = reply.fields ? numberField(*reply.fields, 2, 10) : std::nullopt;
        return position ? static_cast<int>(*position) : kPositionFailure;
    });
}

double CBreastscan::GetActualCurrentPositionAngle()
{
    // Position 1200 gives 54.0. A failed reading is scaled too: -8000 comes out as -360.0, and
    // that is the value to test for here.
    return GetActualCurrentPosition() * 9.0 / 200.0;
}

int CBreastscan::GetMotorVelocity()
{
    return m_impl->run(kVelocityFailure, [this] {
        const auto reply = m_impl->query("GVL,0,1", "_GVL");
        const std::optional<long> velocity = reply.fields ? numberField(*reply.fields, 2, 10) : std::nullopt;
        return velocity ? static_cast<int>(*velocity) : kVelocityFailure;
    });
}

bool CBreastscan::GetMotorTorque(int& first, int& second)
{
    return m_impl->run(false, [this, &first, &second] {
        const auto reply = m_impl->query("GLT,0,1", "_GLT");
        // exchange() has already raised the signal in this case; going on would raise it twice.
        if (!reply.exchanged)
            return false;
        // Here the values are fields 1 and 2, unlike the other queries: "_GLT,30,45" gives 30 and
        // 45.
        const std::optional<long> one = reply.fields ? numberField(*reply.fields, 1, 10) : std::nullopt;
        const std::optional<long> two = reply.fields ? numberField(*reply.fields, 2, 10) : std::nullopt;
        if (!one || !two) {
            // The exchange worked but the reply was refused or too short, which raises no signal
            // by itself. Both values are checked before either is assigned, so a failure leaves
            // the caller's variables unchanged.
            m_impl->portSignal();
            return false;
        }
        first = static_cast<int>(*one);
        second = static_cast<int>(*two);
        return true;
    });
}

bool CBreastscan::IsMotorHomed()
{
    return m_impl->runStatusBit(kStatusHomed);
}

bool CBreastscan::IsMotorSettled()
{
    return m_impl->runStatusBit(kStatusSettled);
}

bool CBreastscan::IsMotorMoving()
{
    return m_impl->runStatusBit(kStatusMoving);
}

int CBreastscan::GetFPV() const
{
    return m_FPV;
}

void CBreastscan::SetFPV(int fpv)
{
    m_FPV = fpv;
}

boost::signals2::connection CBreastscan::ListenToDizeMotorPortSignal(const PortSignal::slot_type& slot)
{
    // Slots run on the motor thread in the order they were connected, and hold up further requests
    // until they return. Driver calls made from a slot get their failure values, for instance -1
    // from GetMotorVelocity().
    return m_impl->portSignal.connect(slot, boost::signals2::at_back);
}
