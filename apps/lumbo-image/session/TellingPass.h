// A thin vessel's colour shows the few scatterers its beam meets in the
// pass drawn, and that pass may not tell a right picture from one of the
// vessel flowing 30 % faster or slower. The cine holds the passes before
// it: the colour is read on the newest of them whose blood tells.
#pragma once

#include "lumbo-image/checks/Check.h"
#include "lumbo-image/session/ModeSession.h"
#include "lumbo-image/session/Modes.h"

#include <string>
#include <vector>

namespace lumbo_image {

// How many passes before the one drawn are tried at most; a run of the
// default ten pictures holds more.
constexpr int kEarlierPasses = 8;

// Whether the checks hold nothing against the pass drawn but leave a
// reading to a pass whose blood tells.
bool boundToPass(const std::vector<Check>& checks);
// Whether every check reads what the pass drawn tells.
bool tellsOfItsPass(const std::vector<Check>& checks);

// Stopped, with a pass drawn whose `checks` are bound to it: the passes
// the cine holds before it are drawn in turn, newest first, and `checks`
// become those of the first that tells of its pass. Where none does, the
// pass drawn first is drawn again and its checks stand. Returns what was
// done, a line for the workings.
std::string readTellingPass(const ImagingMode& mode, ModeSession& session, std::vector<Check>& checks);

} // namespace lumbo_image
