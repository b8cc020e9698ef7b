#include "Measurements/CMeasurementFactory.h"

bool CMeasurementFactory::GetDisplays(eMmtType, std::set<EDisplayType>& displays)
{
    return !displays.empty();
}

bool CMeasurementFactory::GetDisplays(const std::vector<unsigned int>& types, std::set<EDisplayType>& displays)
{
    for (const unsigned int type : types)
        GetDisplays(static_cast<eMmtType>(type), displays);
    return !displays.empty();
}
