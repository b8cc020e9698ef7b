#pragma once

// How long the ECG tests wait for what they expect: a wait ends as soon as
// it comes, so the bound only ends a failing test, and it is generous
// enough for a machine loaded several times over its cores.
inline constexpr int kGenerousWaitMs = 30000;
