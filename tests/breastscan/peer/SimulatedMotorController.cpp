#include "SimulatedMotorController.h"

#include "sysutil/FTDIPort.h"
#include "sysutil/SerialPortNames.h"
#include "Eventually.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <stdexcept>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr auto kPatience = kvztest::kPatience;

std::string wordOf(const std::string& line)
{
    return line.substr(0, line.find(','));
}

std::vector<std::string> fieldsOf(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, ',');)
        fields.push_back(field);
    return fields;
}

int intField(const std::vector<std::string>& fields, size_t index)
{
    return index < fields.size() ? std::atoi(fields[index].c_str()) : 0;
}

} // namespace

SimulatedMotorController::SimulatedMotorController(const std::filesystem::path& deviceFolder, int port)
{
    char name[128] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    termios raw{};
    tcgetattr(m_slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(m_slave, TCSANOW, &raw);
    std::filesystem::create_symlink(name, deviceFolder / ("COM" + std::to_string(port)));
    m_wake = eventfd(0, 0);
    m_thread = std::thread([this] { run(); });
}

SimulatedMotorController::~SimulatedMotorController()
{
    const uint64_t one = 1;
    if (write(m_wake, &one, sizeof(one)) != sizeof(one))
        std::perror("eventfd");
    m_thread.join();
    close(m_wake);
    close(m_slave);
    close(m_master);
}

void SimulatedMotorController::run()
{
    pollfd fds[2] = {{m_master, POLLIN, 0}, {m_wake, POLLIN, 0}};
    char buffer[4096];
    for (;;) {
        if (poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        const ssize_t count = read(m_master, buffer, sizeof(buffer));
        if (count <= 0)
            continue;
        std::unique_lock<std::mutex> guard(m_lock);
        m_received.append(buffer, static_cast<size_t>(count));
        m_partial.append(buffer, static_cast<size_t>(count));
        for (size_t end; (end = m_partial.find('\r')) != std::string::npos;) {
            const std::string line = m_partial.substr(0, end);
            m_partial.erase(0, end + 1);
            m_lines.push_back(line);
            handle(line);
        }
        m_changed.notify_all();
    }
}

// Called with the lock held.
void SimulatedMotorController::handle(const std::string& line)
{
    const auto replaced = m_answers.find(wordOf(line));
    writeAll(replaced != m_answers.end() ? replaced->second : normalReply(line) + "\r");
}

// Called with the lock held.
std::string SimulatedMotorController::normalReply(const std::string& line)
{
    const std::vector<std::string> fields = fieldsOf(line);
    const std::string word = wordOf(line);
    if (line == "SWH,IOIBCBWF")
        return "_SWH,IOIBCBWF";
    if (word == "SCM")
        return "_SCM";
    if (line == "GAP,0")
        return "_GAP,0," + std::to_string(m_position);
    if (line == "GAS,0") {
        char hex[16];
        std::snprintf(hex, sizeof(hex), "%X", m_status);
        return std::string("_GAS,0,") + hex;
    }
    if (line == "GVL,0,1")
        return "_GVL,0," + std::to_string(m_velocity);
    if (line == "GLT,0,1")
        return "_GLT," + std::to_string(m_torque[0]) + "," + std::to_string(m_torque[1]);
    if (word == "SVL")
        m_velocity = intField(fields, 3);
    else if (word == "AMT") {
        m_target = intField(fields, 2);
        m_status = (m_status | kMoving) & ~kSettled;
    } else if (line == "AMH,0") {
        m_position = m_target = 0;
        m_status = (m_status | kHomed | kSettled) & ~kMoving;
    } else if (line == "AXM,0")
        m_status = (m_status | kSettled) & ~kMoving;
    else if (word != "SLT" && word != "ASM")
        return "_ERR," + word;
    return "_" + word;
}

void SimulatedMotorController::writeAll(const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = write(m_master, bytes.data() + done, bytes.size() - done);
        if (count <= 0)
            return;
        done += static_cast<size_t>(count);
    }
}

void SimulatedMotorController::answer(const std::string& word, const std::string& bytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_answers[word] = bytes;
}

void SimulatedMotorController::answerNormally(const std::string& word)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_answers.erase(word);
}

void SimulatedMotorController::setStatus(unsigned status)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_status = status;
}

void SimulatedMotorController::setPosition(int position)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_position = m_target = position;
}

void SimulatedMotorController::finishMove()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_position = m_target;
    m_status = (m_status | kSettled) & ~kMoving;
}

std::vector<std::string> SimulatedMotorController::lines() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lines;
}

std::string SimulatedMotorController::bytesReceived() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_received;
}

bool SimulatedMotorController::waitForLines(std::size_t count)
{
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, kPatience, [&] { return m_lines.size() >= count; });
}

FakeAdapterTree::FakeAdapterTree(const std::filesystem::path& root) : m_root(root)
{
    FTDIPort::SetDeviceTreeRoot(root.string());
}

FakeAdapterTree::~FakeAdapterTree()
{
    FTDIPort::SetDeviceTreeRoot("");
}

int FakeAdapterTree::add(int index)
{
    const std::filesystem::path device = m_root / ("1-1." + std::to_string(index));
    std::filesystem::create_directories(device / ("1-1." + std::to_string(index) + ":1.0") /
                                        ("ttyUSB" + std::to_string(index)));
    std::ofstream(device / "idVendor") << "0403\n";
    std::ofstream(device / "product") << "DIZE Motor " << index << "\n";
    return SerialPortNames::kUsbSerialBase + index;
}
