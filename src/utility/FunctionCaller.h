#pragma once

#include <QObject>

// Runs the function of a FunctionCallerEvent when the event reaches it, in the
// thread that owns this object.
class FunctionCaller : public QObject
{
public:
    ~FunctionCaller() override;
    bool event(QEvent* event) override;

protected:
    FunctionCaller();
};
