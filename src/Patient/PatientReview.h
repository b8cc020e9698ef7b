#pragma once

#include <string>

// A folder as the review takes it: the system's separators, none doubled,
// without the patient or study record's file name.
std::wstring ReviewFolder(std::wstring path);

// The host's review of the current patient (undecorated name): the Review
// callback, when set, gets the patient's folder; the main window is then
// sent WM_APP+2 with the command 1032 in every case. The callback's result,
// else 0.
extern "C" int ReviewCurrentPatient();
