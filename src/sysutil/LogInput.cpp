#include "sysutil/LogInput.h"

#include <strings.h>

namespace {

std::string normalised(const char* text)
{
    std::string out = text ? text : "";
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (c == '\\')
            c = '/';
    }
    return out;
}

} // namespace

LogInput::LogInput(const char* n, kvzLogger::LogType t)
    : type(t)
    , name(normalised(n))
{
}

LogInput::LogInput(const std::string& n, kvzLogger::LogType t)
    : LogInput(n.c_str(), t)
{
}

LogInput LogInput::GeneralizeProject() const
{
    return LogInput(name.substr(0, name.find('/')) + "/*", type);
}

bool LogInput::operator<(const LogInput& other) const
{
    if (type != other.type)
        return static_cast<int32_t>(type) < static_cast<int32_t>(other.type);
    return strcasecmp(name.c_str(), other.name.c_str()) < 0;
}
