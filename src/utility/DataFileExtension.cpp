#include "utility/DataFileExtension.h"

#include <map>
#include <utility>

namespace {

// Built once while the library loads and only read afterwards, so lookups
// need no lock.
class ExtensionTable
{
public:
    ExtensionTable()
    {
        const std::pair<uData, const char*> pairs[] = {
            {udtScreen, ".avi"},
            {udtBPre, ".bpr"},
            {udtBPost, ".b8"},
            {udtBPost32, ".b32"},
            {udtRF, ".rf"},
            {udtMPre, ".mpr"},
            {udtMPost, ".m"},
            {udtPWRF, ".drf"},
            {udtPWSpectrum, ".pw"},
            {udtColorRF, ".crf"},
            {udtColorCombined, ".col"},
            {udtColorVelocityVariance, ".cvv"},
            {udtContrast, ".con"},
            {udtElastoCombined, ".el"},
            {udtElastoOverlay, ".elo"},
            {udtElastoPre, ".epr"},
            {udtECG, ".ecg"},
            {udtGPS1, ".gps1"},
            {udtGPS2, ".gps2"},
            {udtTimeStamp, ".t"},
            {udtColorSpectrumRF, ".colmrf"},
            {udtMRF, ".mrf"},
            {udtDAQRF, ".daqrf"},
            {udt3DPre, ".3dd"},
            {udt3DPost, ".3dv"},
            {udtPNG, ".png"},
        };
        for (const auto& [type, extension] : pairs)
        {
            const QString text = QString::fromLatin1(extension);
            byExtension.emplace(text, type);
            byType.emplace(type, text);
        }
    }

    std::map<QString, uData> byExtension;
    std::map<uData, QString> byType;
};

const ExtensionTable table;

} // namespace

QString dataTypeFileExtension(uData type)
{
    const auto it = table.byType.find(type);
    if (it == table.byType.end() || it->second.isEmpty())
        return QStringLiteral(".dat");
    return it->second;
}

boost::optional<uData> fileExtensionDataType(const QString& extension)
{
    const auto it = table.byExtension.find(extension);
    if (it == table.byExtension.end())
        return boost::none;
    return it->second;
}
