#pragma once

#include <string>

// Pictures that a tool saves beside its recorded test case.
namespace TestCaseSnapshot {

// The folder of the recorded test cases: the test folder of the dump folder.
std::wstring Folder();

// The name made from format (one "%02d") with the first number of 0 to 99
// whose file is not yet in folder; 99 when all are, which is then overwritten.
std::wstring NextFreeName(const std::wstring& folder, const wchar_t* format);

} // namespace TestCaseSnapshot
