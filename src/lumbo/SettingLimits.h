#pragma once

#include <string>

class CSequencerVariables;
class Sequencer;

namespace lumbo {

// Why the sequencer cannot image with the values it would read: a setting
// that stops imaging (a pulse period of zero, a compound of more angles than
// it sequences, an empty ensemble), a compound angle past `mostSteering`
// (the probe's steering limit; 0: none), which would be held to it, or one
// that makes a frame larger than the memory the frames are collected into
// holds. The setting is named, with its value and
// the reason; empty when the settings can image. Only what the sequencer
// reads is looked at, before any of its tables is allocated.
std::wstring refusedSetting(const Sequencer& sequencer, const CSequencerVariables& variables, long long frameBytes,
                            int mostSteering = 0);

// As refusedSetting against the collector's memories (the smaller of the
// DMA and the cine memory); a refusal is logged as an error and gives false.
bool settingsCanImage(const Sequencer& sequencer, const CSequencerVariables& variables);

// Why the frames the sequencer has laid out cannot be made images: a B
// frame of more lines than the image processing holds, named by the setting
// that sets its lines; empty when they can.
std::wstring refusedFrames(const Sequencer& sequencer, const CSequencerVariables& variables);

// As refusedFrames; a refusal is logged as an error and gives false.
bool framesCanBeProcessed(const Sequencer& sequencer, const CSequencerVariables& variables);

} // namespace lumbo
