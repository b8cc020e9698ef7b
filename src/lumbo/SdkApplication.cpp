#include "lumbo/SdkApplication.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QStringList>
#include <QThread>

namespace lumbo {

namespace {

// Qt keeps a reference to the count for the application's lifetime.
int argumentCount = 0;
// Made and deleted under the exports' lock. Never destroyed with the static
// objects: at exit the libraries below may be gone before it, and the
// process's end takes it.
QCoreApplication* made = nullptr;

// Qt's network configuration, made with the application's first network
// access manager and kept until the application goes, loads the bearer
// plugins its first update finds on the library paths: made here with none,
// it loads none, and every later manager shares it.
void configureNetworkWithoutBearers()
{
    const QStringList paths = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({});
    { const QNetworkAccessManager first; }
    QCoreApplication::setLibraryPaths(paths);
}

} // namespace

void SdkApplication::Ensure()
{
    if (QCoreApplication::instance())
        return;
    made = new QCoreApplication(argumentCount, nullptr);
    configureNetworkWithoutBearers();
}

void SdkApplication::Release()
{
    if (!made || QCoreApplication::instance() != made || made->thread() != QThread::currentThread())
        return;
    delete made;
    made = nullptr;
}

} // namespace lumbo
