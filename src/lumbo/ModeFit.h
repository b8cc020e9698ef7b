#pragma once

#include <string>

class CModeVariableCollection;
class KvzProbe;
class Sequencer;

namespace lumbo {

class Displays;

// Whether a mode can be imaged as itself. Several modes are acquired by
// another mode's sequencer (elastography, contrast and the opto-acoustic
// modes by B's, colour split by colour's): only a display of their own
// shows them as what they are, and without one they would image as that
// other mode with no word. Each gives the reason a mode cannot be imaged,
// empty when it can.

// Before anything is set up: the configuration's offer of modes, the
// probe a volume mode needs, and the display kinds the SDK has.
std::wstring WhyModeCannotImage(int mode, const CModeVariableCollection& modes, const KvzProbe& probe);

// Once the mode's displays and sequencer are made: a display of the mode's
// own kind, as many displays as the mode shows pictures side by side, and
// a display for each of the sequencer's blocks (null sequencer: none).
std::wstring WhyDisplaysCannotShow(int mode, const Displays& displays, const Sequencer* sequencer);

} // namespace lumbo
