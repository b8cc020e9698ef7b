/*
 * Turns a file path into an argument list for the outside program, then spawns it and lets it go
 * without waiting.
 */
#include "Zones/ResearchDataViewer.h"

#include "utility/Process.h"

#include <QString>

#include <algorithm>

std::optional<QStringList> ResearchDataViewer::Arguments(const std::wstring& path)
{
    if (std::any_of(path.begin(), path.end(), [](wchar_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }))
        return std::nullopt;
    // A quote inside a quoted string of the expression is doubled.
    QString quoted = QString::fromStdWString(path);
    // The doubled quote keeps the path one string: /d/O'Hara.rp becomes rpview('/d/O''Hara.rp'),
    // where a single quote would end the string early.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringList{QStringLiteral("matlab"), QStringLiteral("-nosplash"), QStringLiteral("-nodesktop"),
                       QStringLiteral("-minimize"), QStringLiteral("-r"), QStringLiteral("rpview('%1')").arg(quoted)};
}

bool ResearchDataViewer::Open(const std::wstring& path)
{
    const std::optional<QStringList> arguments = Arguments(path);
    if (!arguments)
        return false;
    auto started = kvz::Process::spawn(*arguments);
    if (started.isLeft())
        return false;
    // The handle is given up here, so a true result says only that the program started, not that
    // it showed the file.
    started.right().detach();
    return true;
}
