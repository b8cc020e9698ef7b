#pragma once

#include "dravel/dravel.h"
#include "platform/RecursiveTimedMutex.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

// The console object behind the SDK's plain functions: the type it was made
// for, the research program's callback and the polling thread that turns
// the hardware's reports into events. The base does nothing with hardware;
// each real console overrides the operations it supports.
class commonconsole {
public:
    enum PollingState { kStopped = 0, kPaused = 1, kRunning = 2 };

    commonconsole();
    virtual ~commonconsole();
    commonconsole(const commonconsole&) = delete;
    commonconsole& operator=(const commonconsole&) = delete;

    virtual bool connect() { return false; }
    virtual bool isConnected() { return false; }
    virtual bool disconnect() { return false; }
    virtual void setCallback(dravelEventCallback callback, void* user);
    virtual void setFirmwarePath(const std::string& path);
    virtual void initLEDs() {}
    virtual bool setAllLEDs(int) { return false; }
    virtual bool setBacklight(int) { return false; }
    virtual bool setLEDByName(std::string, int) { return false; }
    virtual bool setLEDByIndex(int, int) { return false; }
    virtual void pausePolling();
    virtual void resumePolling();
    virtual void getTgc(unsigned char*) {}
    virtual int pollLoop() { return 0; }
    virtual bool startPolling();
    virtual void stopPolling();
    virtual int getPollingState() { return m_pollingState; }

    int consoleType() const { return m_consoleType; }
    void setConsoleType(int type) { m_consoleType = type; }
    const std::string& firmwarePath() const { return m_firmwarePath; }
    // Whether the calling thread is this console's polling thread.
    bool onPollingThread() const;
    // Ends the console from its own polling thread: asks the loop to stop
    // and lets the thread destroy the object once the loop has returned.
    void releaseFromPollingThread();
    // Waits for the thread of a console so released, unless called on it.
    static void joinReleased();

protected:
    bool stopRequested() const { return m_stopRequested; }
    // The program's callback with the event, when one is set.
    void emit(int kind, const void* data, int size, int value);
    bool hasCallback();
    platform::RecursiveTimedMutex& commandLock() { return m_commandLock; }

private:
    static void threadProc(commonconsole* console);

    std::atomic<int> m_consoleType{0};
    std::string m_firmwarePath;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<int> m_pollingState{kStopped};
    std::thread m_pollThread;
    std::atomic<bool> m_releaseOnExit{false};
    platform::RecursiveTimedMutex m_commandLock;
    std::mutex m_callbackLock;
    dravelEventCallback m_callback = nullptr;
    void* m_callbackUser = nullptr;
};
