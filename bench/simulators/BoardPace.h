#pragma once

// The simulated board's pace, measured by BoardPaceBench.cpp: passes a
// second against the rate of the sequence's own period.
void printPace();
