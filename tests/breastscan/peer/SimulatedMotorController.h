#pragma once

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A Trust motor controller behind a pseudo-terminal, reachable as serial
// port COM<port> in a device folder. It reads CR-ended command lines,
// records them and answers as the controller does; a test can replace the
// answer to a command word: silence (empty), a busy or late answer, or bytes
// without a carriage return.
class SimulatedMotorController {
public:
    static constexpr unsigned kHomed = 0x40;
    static constexpr unsigned kSettled = 0x08;
    static constexpr unsigned kMoving = 0x04;

    SimulatedMotorController(const std::filesystem::path& deviceFolder, int port);
    ~SimulatedMotorController();
    SimulatedMotorController(const SimulatedMotorController&) = delete;
    SimulatedMotorController& operator=(const SimulatedMotorController&) = delete;

    // Raw bytes that answer every later command with this word ("GAP").
    void answer(const std::string& word, const std::string& bytes);
    void answerNormally(const std::string& word);

    void setStatus(unsigned status);
    void setPosition(int position);
    // The move under way arrives: the motor stops, settled, at its target.
    void finishMove();

    std::vector<std::string> lines() const;
    std::string bytesReceived() const;
    // Waits until count lines have come in.
    bool waitForLines(std::size_t count);

    // The settings of the line as the port's user left them.
    int terminalFd() const { return m_slave; }

private:
    void run();
    void handle(const std::string& line);
    std::string normalReply(const std::string& line);
    void writeAll(const std::string& bytes);

    int m_master = -1;
    int m_slave = -1;
    int m_wake = -1;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::map<std::string, std::string> m_answers;
    std::string m_received;
    std::string m_partial;
    std::vector<std::string> m_lines;
    unsigned m_status = kSettled;
    int m_position = 0;
    int m_target = 0;
    int m_velocity = 1000;
    int m_torque[2] = {50, 60};
    std::thread m_thread;
};

// A USB device tree with FTDI adapters whose serial nodes are ttyUSB<k>,
// so the adapter lists serial port 256 + k.
class FakeAdapterTree {
public:
    explicit FakeAdapterTree(const std::filesystem::path& root);
    ~FakeAdapterTree();
    FakeAdapterTree(const FakeAdapterTree&) = delete;
    FakeAdapterTree& operator=(const FakeAdapterTree&) = delete;

    // Adds an adapter and answers its serial port number. Adapters are
    // opened by their descriptions, so each gets its own.
    int add(int index);

private:
    std::filesystem::path m_root;
};
