#pragma once

// Holds one start-up of the sockets library for the object's lifetime:
// construction starts version 2.2, destruction releases it again. Several
// objects may coexist; each releases only what it started.
class CSmartWSA {
public:
    // Starts; ask IsInitialized whether that succeeded.
    CSmartWSA();
    ~CSmartWSA();
    CSmartWSA(const CSmartWSA&) = delete;
    CSmartWSA& operator=(const CSmartWSA&) = delete;

    // True at once when a start-up is already held. A granted version other
    // than 2.2 is released again and gives false.
    bool Startup();
    // True when nothing is held; a failed release keeps the start-up held
    // and gives false.
    bool Cleanup();
    bool IsInitialized() const { return initialized; }

private:
    bool initialized = false;
};
