#pragma once

#include <functional>
#include <string>

// Opens a text (a file or folder path, a web address) with the desktop's
// handler for it. The default opener starts xdg-open with the text as its one
// argument, no shell in between, and does not wait for it.
namespace DesktopOpener {

// True when the opener started; the outcome of the opening itself is not
// known here.
using Opener = std::function<bool(const std::wstring& text)>;

bool open(const std::wstring& text);

// Puts another opener in place (tests record what would be opened) and
// returns the one before; an empty one brings back xdg-open. GUI thread only.
Opener replace(Opener opener);

} // namespace DesktopOpener
