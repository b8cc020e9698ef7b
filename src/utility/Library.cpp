#include "utility/Library.h"

#include <QFileInfo>
#include <dlfcn.h>

namespace kvz::library {

namespace {

// An object of this library: dladdr names the file that holds it.
const char kLibraryAnchor = 0;

} // namespace

boost::optional<QString> currentDllPath()
{
    Dl_info info{};
    if (dladdr(&kLibraryAnchor, &info) == 0 || !info.dli_fname ||
        !*info.dli_fname)
        return boost::none;
    const QString path = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
    return QDir::fromNativeSeparators(path);
}

boost::optional<QDir> currentDllDir()
{
    const auto path = currentDllPath();
    if (!path)
        return boost::none;
    const QFileInfo info(*path);
    if (info.path().isEmpty())
        return boost::none;
    return info.dir();
}

} // namespace kvz::library
