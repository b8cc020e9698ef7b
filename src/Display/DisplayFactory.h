#pragma once

#include "Display/DestroyWnd.h"
#include "imgchain/EDisplayType.h"

#include <memory>

class CDisplay;

// Makes the display object that shows a type of displays.xml. The object
// comes without a window: the caller sets its origin and calls its Create.
class DisplayFactory {
public:
    using DisplayPtr = std::unique_ptr<CDisplay, DestroyWnd>;

    // Empty for a type no display kind shows and when construction fails.
    static DisplayPtr CreateDisplayObject(EDisplayType type);

    using Maker = CDisplay* (*)();
    // Makes a type with another kind (a test's own); null gives the type
    // back its built-in kind. The maker it replaces, or null.
    static Maker ReplaceMaker(EDisplayType type, Maker maker);
};
