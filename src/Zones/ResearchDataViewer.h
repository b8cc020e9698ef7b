#pragma once

#include <QStringList>

#include <optional>
#include <string>

// Opens a research data file in the outside analysis program, whose viewing
// function takes the path as a quoted string of its expression language.
// The program is started from an argument list, never through a shell, and
// left running on its own.
class ResearchDataViewer {
public:
    // The program and its arguments for the file; nothing for a path with a
    // control character, which no quoting would keep out of the expression.
    static std::optional<QStringList> Arguments(const std::wstring& path);
    // False when the path is refused or the program cannot be started.
    static bool Open(const std::wstring& path);
};
