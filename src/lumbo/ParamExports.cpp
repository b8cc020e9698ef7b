#include "lumbo/lumbo.h"

#include "Presets/CModeVariableCollection.h"
#include "kvz_driver/KvzDriverFactory.h"
#include "lumbo/Collector.h"
#include "lumbo/ExportGuard.h"
#include "lumbo/ExportText.h"
#include "lumbo/LumboState.h"
#include "lumbo/ParamChanges.h"
#include "lumbo/Refusal.h"
#include "seqbuild/Sequencer.h"
#include "sysutil/DataBlock.h"
#include "variables/CVariable.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <string>

using lumbo::LumboState;

namespace {

CModeVariableCollection* modes()
{
    return LumboState::Get().modeVariables.get();
}

// The first block of the type in the current sequencer, if any.
const DataBlock* firstBlock(uData type)
{
    lumbo::FinishLayoutCalculation();
    const lumbo::Collector* collector = LumboState::Get().collector.get();
    Sequencer* sequencer = collector ? collector->GetSequencer() : nullptr;
    return sequencer ? sequencer->DataBlockByType(type, 0) : nullptr;
}

int lines(uData type)
{
    const DataBlock* block = firstBlock(type);
    return block ? static_cast<int>(block->GetNumLines()) : 0;
}

int lineSize(uData type)
{
    const DataBlock* block = firstBlock(type);
    return block ? static_cast<int>(block->GetLineSize()) : 0;
}

// A transmit supply voltage from an open card, else 0.
int supplyVoltage(bool positive)
{
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    if (!driver || !driver->isHWOpened())
        return 0;
    double plus = 0.0;
    double minus = 0.0;
    driver->readHighVoltage(&plus, &minus);
    return static_cast<int>(positive ? plus : minus);
}

// The read-only values the SDK computes; none for any other name.
bool pseudoParameter(const std::string& name, int& value)
{
    const CModeVariableCollection* m = modes();
    const bool colourMode = m && m->GetModeID() == 2;
    if (name == "lumbo-blines")
        value = lines(udtRF);
    else if (name == "lumbo-bsamples" || name == "lumbo-rfsamples")
        value = lineSize(udtRF);
    else if (name == "lumbo-rflines" || name == "lumbo-colorlines")
        value = colourMode ? lines(udtColorRF) : lines(udtRF);
    else if (name == "lumbo-colorsamples")
        value = lineSize(udtColorRF) / 2;
    else if (name == "lumbo-vpos")
        value = supplyVoltage(true);
    else if (name == "lumbo-vneg")
        value = supplyVoltage(false);
    else
        return false;
    return true;
}

// No parameter of the name and the getter's type: logged, 0.
int refuseName(const char* exportName, const char* name, const wchar_t* kind)
{
    return lumbo::Refuse(exportName, L"%S: no %s parameter is named \"%S\"", exportName, kind, name ? name : "");
}

// Copies a variable's value out through the caller's pointer.
template <typename T, typename Out>
int copyVariable(const char* exportName, const wchar_t* kind,
                 CVariable<T>* (CVariableCollection::*find)(const char*) const, const char* name, Out* out,
                 void (*copy)(const T&, Out*))
{
    const CModeVariableCollection* m = modes();
    const CVariable<T>* variable = m && name ? (m->*find)(name) : nullptr;
    if (!variable)
        return refuseName(exportName, name, kind);
    copy(variable->GetValue(), out);
    return 1;
}

} // namespace

int lumboGetParam(const char* name)
{
    LUMBO_PARAM_EXPORT(-1);
    if (!name) {
        lumbo::Refuse(__func__, L"%S: no parameter name was given", __func__);
        return -1;
    }
    const CModeVariableCollection* m = modes();
    // Before start-up there are no parameters, computed ones included.
    if (!m)
        return -1;
    int value = 0;
    if (pseudoParameter(name, value))
        return value;
    const CVariable<int>* variable = m->FindIntVariable(name);
    return variable ? variable->GetValue() : -1;
}

int lumboGetParamI(const char* name, int* value)
{
    LUMBO_PARAM_EXPORT(0);
    LUMBO_OUT(0, value);
    const CModeVariableCollection* m = modes();
    int pseudo = 0;
    const bool exists = name && m && (pseudoParameter(name, pseudo) || m->FindIntVariable(name));
    if (value)
        *value = exists ? lumboGetParam(name) : -1;
    if (!exists)
        return refuseName(__func__, name, L"integer");
    return 1;
}

int lumboGetParamS(const char* name, char* buffer, int size)
{
    LUMBO_PARAM_EXPORT(0);
    LUMBO_OUT(0, buffer);
    const CModeVariableCollection* m = modes();
    if (!m)
        return lumbo::Refuse(__func__, L"%S: the SDK is not started (lumboInit first)", __func__);
    if (size <= 0)
        return lumbo::Refuse(__func__, L"%S: a buffer of %d bytes holds no text", __func__, size);
    const QByteArray text = QString::fromStdWString(name ? m->GetVariableValue(name) : std::wstring()).toLocal8Bit();
    // Always terminated: a text that does not fit is cut and reported.
    const int length = std::min<int>(static_cast<int>(text.size()), size - 1);
    std::memcpy(buffer, text.constData(), static_cast<std::size_t>(length));
    std::memset(buffer + length, 0, static_cast<std::size_t>(size - length));
    if (text.size() >= size)
        return lumbo::Refuse(__func__, L"%S: \"%S\" is %d bytes long, cut to fit the %d bytes given", __func__, name,
                             static_cast<int>(text.size()) + 1, size);
    return 1;
}

int lumboGetParamType(const char* name, int* type)
{
    LUMBO_PARAM_EXPORT(0);
    LUMBO_OUT(0, type);
    const CModeVariableCollection* m = modes();
    // A parameter whose value the mode chooses (an alias of the mode's own
    // variable) has its declared type in every mode, one that gives it no
    // variable of its own included.
    const CVariableBase* variable = m && name ? m->FindVariable(name, true) : nullptr;
    if (!variable && m && name)
        variable = m->FindVariable(name, false);
    *type = variable ? static_cast<int>(variable->GetType()) : -1;
    if (!variable)
        return lumbo::Refuse(__func__, L"%S: no parameter is named \"%S\"", __func__, name ? name : "");
    return 1;
}

int lumboGetParamMinMax(const char* name, int* minimum, int* maximum)
{
    LUMBO_PARAM_EXPORT(0);
    LUMBO_OUT(0, minimum, maximum);
    const CModeVariableCollection* m = modes();
    int low = 0;
    int high = 0;
    if (!m || !lumbo::IntRange(*m, name, low, high))
        return lumbo::Refuse(__func__, L"%S: \"%S\" is no integer parameter with a range", __func__,
                             name ? name : "");
    *minimum = low;
    *maximum = high;
    return 1;
}

int lumboGetParamR(const char* name, LumboRect* rect)
{
    LUMBO_PARAM_EXPORT(0);
    LUMBO_OUT(0, rect);
    return copyVariable<URect, LumboRect>(__func__, L"rectangle", &CVariableCollection::FindRectVariable, name, rect,
                                          [](const URect& r, LumboRect* out) {
                                              *out = LumboRect{r.left, r.top, r.right, r.bottom};
                                          });
}

int lumboGetParamP(const char* name, LumboPoint* point)
{
    LUMBO_PARAM_EXPORT(0);
    LUMBO_OUT(0, point);
    return copyVariable<UPoint, LumboPoint>(__func__, L"point", &CVariableCollection::FindPointVariable, name, point,
                                            [](const UPoint& p, LumboPoint* out) { *out = LumboPoint{p.x, p.y}; });
}

int lumboGetParamC(const char* name, int* values)
{
    LUMBO_PARAM_EXPORT(0);
    LUMBO_OUT(0, values);
    return copyVariable<UCurve, int>(__func__, L"curve", &CVariableCollection::FindCurveVariable, name, values,
                                     [](const UCurve& c, int* out) {
                                         out[0] = c.startLevel;
                                         out[1] = c.kneeLevel;
                                         out[2] = c.endLevel;
                                         out[3] = c.kneePosition;
                                     });
}

int lumboGetParamGC(const char* name, int* values)
{
    LUMBO_PARAM_EXPORT(0);
    LUMBO_OUT(0, values);
    return copyVariable<UGainCurve, int>(__func__, L"gain curve", &CVariableCollection::FindGainVariable, name, values,
                                         [](const UGainCurve& g, int* out) {
                                             std::copy(g.points.begin(), g.points.end(), out);
                                         });
}

int lumboGetParamA(const char* name, int* values, int* count)
{
    LUMBO_PARAM_EXPORT(0);
    LUMBO_OUT(0, count);
    const CModeVariableCollection* m = modes();
    const CVariable<std::vector<int>>* variable = m && name ? m->FindArrayVariable(name) : nullptr;
    if (!variable) {
        *count = -1;
        return refuseName(__func__, name, L"array");
    }
    const std::vector<int>& array = variable->GetValue();
    const int capacity = *count;
    *count = static_cast<int>(array.size());
    if (capacity < *count || (!values && !array.empty()))
        return lumbo::Refuse(__func__, L"%S: \"%S\" holds %d values, more than the %d given room", __func__, name,
                             *count, values ? capacity : 0);
    std::copy(array.begin(), array.end(), values);
    return 1;
}

int lumboGetNumParams(void)
{
    LUMBO_PARAM_EXPORT(0);
    return static_cast<int>(LumboState::Get().parameters.size());
}

int lumboGetListParam(char* buffer, int size, int index)
{
    LUMBO_PARAM_EXPORT(0);
    LUMBO_OUT(0, buffer);
    const std::vector<std::string>& names = LumboState::Get().parameters;
    if (index < 0 || index >= static_cast<int>(names.size()))
        return lumbo::Refuse(__func__, L"%S: the list holds parameters 0 to %d, not %d", __func__,
                             static_cast<int>(names.size()) - 1, index);
    return lumbo::CopyTerminated(__func__, QString::fromStdString(names[static_cast<std::size_t>(index)]).toLocal8Bit(), buffer,
                                 size);
}
