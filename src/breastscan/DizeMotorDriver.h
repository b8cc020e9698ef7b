#pragma once

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <memory>

// The driver of the breast scanner's sweep motor. It finds the serial port
// on which the motor controller answers and offers the motor's operations
// as blocking calls that return the controller's answer. Every exchange runs
// on the driver's own motor thread, one at a time. Positions are controller
// counts; 8000 counts are the full sweep of 360 degrees.
class CBreastscan {
public:
    using PortSignal = boost::signals2::signal<void()>;

    CBreastscan();
    ~CBreastscan();
    CBreastscan(const CBreastscan&) = delete;
    CBreastscan& operator=(const CBreastscan&) = delete;

    bool ConnectMotorPort(int port);
    bool DisconnectMotorPort();
    // Whether a port is open, not whether the motor was found.
    bool IsMotorConnected();
    int GetMotorConnectedPort();
    // The only call that marks the motor found.
    bool FindMotorPort();

    bool EnableAxis();
    bool DisableAxis();
    bool MoveMotorHome();
    bool StopMotor();
    // Returns once the controller has accepted the move.
    bool MoveToPosition(int position);
    bool SetMotorVelocity(int velocity);
    bool SetMotorTorque(int first, int second);

    int GetActualCurrentPosition();          // -8000 on failure
    double GetActualCurrentPositionAngle();  // degrees
    int GetMotorVelocity();                  // -1 on failure
    bool GetMotorTorque(int& first, int& second);
    bool IsMotorHomed();
    bool IsMotorSettled();
    bool IsMotorMoving();

    int GetFPV() const;
    void SetFPV(int fpv);

    // Raised on the motor thread when the controller cannot be reached. A
    // listener must not call the driver back: such calls fail at once.
    boost::signals2::connection ListenToDizeMotorPortSignal(const PortSignal::slot_type& slot);

private:
    class DizeMotorImpl;

    int m_FPV = 0;
    std::unique_ptr<DizeMotorImpl> m_impl;
};
