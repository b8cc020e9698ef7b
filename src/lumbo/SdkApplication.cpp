#include "lumbo/SdkApplication.h"

#include <QCoreApplication>
#include <QThread>

namespace lumbo {

namespace {

// Qt keeps a reference to the count for the application's lifetime.
int argumentCount = 0;
// Made and deleted under the exports' lock. Never destroyed with the static
// objects: at exit the libraries below may be gone before it, and the
// process's end takes it.
QCoreApplication* madeApplication = nullptr;

} // namespace

void SdkApplication::Ensure()
{
    if (QCoreApplication::instance())
        return;
    madeApplication = new QCoreApplication(argumentCount, nullptr);
}

void SdkApplication::Release()
{
    if (!madeApplication || QCoreApplication::instance() != madeApplication || madeApplication->thread() != QThread::currentThread())
        return;
    delete madeApplication;
    madeApplication = nullptr;
}

} // namespace lumbo
