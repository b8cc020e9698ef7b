#pragma once

#include <QImage>

namespace platform::gui {

// The window system's own message icons.
enum class SystemIcon { Information, Warning, Error };

// The icon at size × size pixels, with its transparency; a null image
// without a running application.
QImage systemIcon(SystemIcon kind, int size);

} // namespace platform::gui
