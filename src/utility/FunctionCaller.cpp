#include "utility/FunctionCaller.h"

#include "utility/FunctionCallerEvent.h"

FunctionCaller::FunctionCaller()
{
    FunctionCallerEvent::registerCustomType();
}

FunctionCaller::~FunctionCaller() = default;

bool FunctionCaller::event(QEvent* event)
{
    const QEvent::Type custom = FunctionCallerEvent::customType();
    if (custom == QEvent::None || event->type() != custom)
        return QObject::event(event);
    (*static_cast<FunctionCallerEvent*>(event))();
    event->accept();
    return true;
}
