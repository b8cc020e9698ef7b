/*
 * Turns a display type into a newly built display object. A request looks first among makers
 * registered at run time and then in a fixed table of built-in kinds, and a type found in neither
 * yields an empty pointer. The run-time makers sit in one map, guarded by a mutex that both lookup
 * and replacement take. Construction itself runs outside that lock.
 */
#include "Display/DisplayFactory.h"

#include "Display/CDisplayB.h"
#include "Display/CDisplayM.h"
#include "Display/CDisplayBColorSplit.h"
#include "Display/CDisplayMColor.h"
#include "Display/CDisplaySpectrum.h"
#include "Display/CDisplayVecDop.h"
#include "Display/CDisplayBOAHexSplit.h"
#include "Display/CDisplayBOAQuadSplit.h"
#include "Display/CDisplayBOASplit.h"
#include "Display/CDisplayBElastoSplit.h"
#include "Display/CDisplayBX.h"
#include "Display/CDisplayContrast.h"
#include "Display/CDisplayFibro.h"
#include "Display/CDisplayPano.h"
#include "Display/CDisplayLive3D.h"
#include "Display/CDisplayReslice3D.h"
#include "sysutil/kvzLogger.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <map>
#include <mutex>

namespace {

constexpr const char* kFactorySource = "src/Display/DisplayFactory";
constexpr const char* kFunction = "DisplayFactory::CreateDisplayObject";

// Gives each kind a plain function of one signature, so that the table can hold them as ordinary
// function pointers.
template <typename Kind>
CDisplay* make()
{
    return new Kind();
}

struct Row {
    EDisplayType type;
    CDisplay* (*make)();
};

// One row per display kind, as each kind is built.
constexpr Row kTable[] = {
    {DISPLAY_B, &make<CDisplayB>},
    {DISPLAY_M, &make<CDisplayM>},
    {DISPLAY_B_COLOR, &make<CDisplayBColorSplit>},
    {DISPLAY_SPECTRUM, &make<CDisplaySpectrum>},
    {DISPLAY_COLOR_M, &make<CDisplayMColor>},
    {DISPLAY_VECTOR_DOPPLER, &make<CDisplayVecDop>},
    {DISPLAY_OA, &make<CDisplayBOASplit>},
    {DISPLAY_HEX_OA, &make<CDisplayBOAHexSplit>},
    {DISPLAY_QUAD_OA, &make<CDisplayBOAQuadSplit>},
    {DISPLAY_COMPOUND, &make<CDisplayBX>},
    {DISPLAY_FIBRO, &make<CDisplayFibro>},
    {DISPLAY_ELASTO_OVERLAYED, &make<CDisplayElasto>},
    {DISPLAY_ELASTO, &make<CDisplayBElastoSplit>},
    {DISPLAY_CONTRAST, &make<CDisplayContrast>},
    {DISPLAY_PANORAMIC, &make<CDisplayPano>},
    {DISPLAY_LIVE_3D, &make<CDisplayLive3D>},
    {DISPLAY_RESLICE_3D, &make<CDisplayReslice3D>},
};

std::mutex& replacedLock()
{
    static std::mutex lock;
    return lock;
}

// Built on first use, so a maker can be registered even while other static objects are being
// constructed. Hold replacedLock() around each access.
std::map<EDisplayType, DisplayFactory::Maker>& replacedMakers()
{
    static std::map<EDisplayType, DisplayFactory::Maker> makers;
    return makers;
}

DisplayFactory::Maker findMaker(EDisplayType type)
{
    {
        std::lock_guard lock(replacedLock());
        const auto replaced = replacedMakers().find(type);
        if (replaced != replacedMakers().end())
            return replaced->second;
    }
    // The table is constant, so it is searched without the lock.
    const auto row = std::find_if(std::begin(kTable), std::end(kTable), [type](const Row& r) { return r.type == type; });
    return row == std::end(kTable) ? nullptr : row->make;
}

// The line comes from the caller, since __LINE__ in here would be the same for each message.
kvzLogger::kvzLogHelper log(int line, kvzLogger::LogType level)
{
    return kvzLogger::kvzLogHelper(kFactorySource, kFunction, line, level, 0);
}

} // namespace

DisplayFactory::DisplayPtr DisplayFactory::CreateDisplayObject(EDisplayType type)
{
    log(__LINE__, kvzLogger::LOG_STATS)(L"Display (%d) creation begin", static_cast<int>(type));
    DisplayPtr result;
    if (const Maker make = findMaker(type)) {
        try {
            // When the maker throws, reset is not reached and result stays empty; exceptions not
            // derived from std::exception pass on to the caller.
            result.reset(make());
        } catch (const std::exception& e) {
            log(__LINE__, kvzLogger::LOG_ERROR)(L"Exception thrown while creating display type %d: %S",
                                                static_cast<int>(type), e.what());
        }
    }
    log(__LINE__, kvzLogger::LOG_STATS)(L"Display (%d) creation end", static_cast<int>(type));
    return result;
}

DisplayFactory::Maker DisplayFactory::ReplaceMaker(EDisplayType type, Maker maker)
{
    std::lock_guard lock(replacedLock());
    auto& makers = replacedMakers();
    const auto found = makers.find(type);
    // Null here means no replacement was in force, so handing the returned value back to
    // ReplaceMaker restores the earlier state. It has to be read before the map changes below.
    const Maker previous = found == makers.end() ? nullptr : found->second;
    if (maker)
        makers[type] = maker;
    else if (found != makers.end())
        makers.erase(found);
    return previous;
}
