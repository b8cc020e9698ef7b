#pragma once

#include <string>

namespace lumbo {

// Why the selected probe cannot image: it is not the probe on the active
// connector (naming both); empty when it is, or before start-up.
std::wstring ProbeOffConnector();

// Applies the current mode and probe again: strategies, displays and the
// TEE temperature limit; with the sequencer, also a new sequencer of the
// mode with its tables loaded and its cine blocks given to the displays.
// Needs the displays; callers stop imaging first. A refusal names the
// export.
void SetupModeAndProbe(const char* exportName, bool withSequencer);

// Puts the mode variables in a mode and its base mode ("B", "Compound")
// without setting anything up.
void SetModeVariables(int mode, const std::wstring& baseMode);

// lumboStopImage in its two steps: the board and the probe's motor stop
// (the driver's part, quick, with the SDK held), then the collector is
// joined and its last frames shown, which waits for the SDK's threads: a
// restart does that without the SDK held, so that setters go on.
void StopBoard();
void StopCollecting();

} // namespace lumbo
