#include "variables/CVariable.h"

template class CVariable<int>;
template class CVariable<float>;
template class CVariable<std::wstring>;
template class CVariable<UGainCurve>;
template class CVariable<URect>;
template class CVariable<UCurve>;
template class CVariable<UColor>;
template class CVariable<bool>;
template class CVariable<std::vector<int>>;
template class CVariable<UPoint>;
template class CVariable<UScanConvert>;
template class CVariable<std::string>;
