#include "utility/uDataString.h"

#include <stdexcept>
#include <string>

namespace {

[[noreturn]] void throwUnexpectedState(const char* file, int line, const char* function)
{
    throw std::logic_error(std::string("unexpected state in ") + file + " at " + std::to_string(line) +
                           " (function: " + function + ")");
}

} // namespace

#define KVZ_UNEXPECTED_STATE() throwUnexpectedState(__FILE__, __LINE__, __PRETTY_FUNCTION__)

QString uDataToString(uData type)
{
#define KVZ_NAME_CASE(value) \
    case value:              \
        return QStringLiteral(#value)
    switch (type)
    {
        KVZ_NAME_CASE(udtScreen);
        KVZ_NAME_CASE(udtBPre);
        KVZ_NAME_CASE(udtBPost);
        KVZ_NAME_CASE(udtBPost32);
        KVZ_NAME_CASE(udtRF);
        KVZ_NAME_CASE(udtMPre);
        KVZ_NAME_CASE(udtMPost);
        KVZ_NAME_CASE(udtPWRF);
        KVZ_NAME_CASE(udtPWSpectrum);
        KVZ_NAME_CASE(udtColorRF);
        KVZ_NAME_CASE(udtColorCombined);
        KVZ_NAME_CASE(udtColorVelocityVariance);
        KVZ_NAME_CASE(udtContrast);
        KVZ_NAME_CASE(udtElastoCombined);
        KVZ_NAME_CASE(udtElastoOverlay);
        KVZ_NAME_CASE(udtElastoPre);
        KVZ_NAME_CASE(udtECG);
        KVZ_NAME_CASE(udtGPS1);
        KVZ_NAME_CASE(udtGPS2);
        KVZ_NAME_CASE(udtTimeStamp);
        KVZ_NAME_CASE(udtColorSpectrumRF);
        KVZ_NAME_CASE(udtMRF);
        KVZ_NAME_CASE(udtDAQRF);
        KVZ_NAME_CASE(udt3DPre);
        KVZ_NAME_CASE(udt3DPost);
        KVZ_NAME_CASE(udtPNG);
    }
#undef KVZ_NAME_CASE
    KVZ_UNEXPECTED_STATE();
}

boost::optional<uData> uDataFromString(const QString& name)
{
    const std::vector<uData> types = uDataList();
    std::vector<QString> names;
    names.reserve(types.size());
    for (uData type : types)
        names.push_back(uDataToString(type));
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return types[i];
    return boost::none;
}

std::vector<uData> uDataList()
{
    std::vector<uData> types;
    for (unsigned bit = 0; bit <= 24; ++bit)
        types.push_back(static_cast<uData>(1u << bit));
    types.push_back(udtPNG);
    return types;
}
