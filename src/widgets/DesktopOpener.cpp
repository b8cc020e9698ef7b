#include "widgets/DesktopOpener.h"

#include "utility/Process.h"

#include <utility>

namespace {

bool openWithXdgOpen(const std::wstring& text)
{
    auto started = kvz::Process::spawn({QStringLiteral("xdg-open"), QString::fromStdWString(text)});
    if (started.isLeft())
        return false;
    started.right().detach();
    return true;
}

DesktopOpener::Opener& currentOpener()
{
    static DesktopOpener::Opener opener = openWithXdgOpen;
    return opener;
}

} // namespace

namespace DesktopOpener {

bool open(const std::wstring& text)
{
    return currentOpener()(text);
}

Opener replace(Opener opener)
{
    if (!opener)
        opener = openWithXdgOpen;
    return std::exchange(currentOpener(), std::move(opener));
}

} // namespace DesktopOpener
