#pragma once

// The four envelope traces of the spectral Doppler processor, in the order
// it keeps them: the index of PWProcessor::GetTraceData and of the trace
// sets that the displays hand to the zones and measurement tools.
enum eTraceType : int {
    TRACE_UPPER = 0,   // upper envelope
    TRACE_LOWER = 1,   // lower envelope
    TRACE_FARTHER = 2, // whichever envelope lies farther from the baseline
    TRACE_MEAN = 3,    // mean frequency
    TRACE_COUNT = 4,
};
