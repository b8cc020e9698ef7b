#include "sysutil/UScanConvert.h"

#include "platform/WideFormat.h"
#include "sysutil/UTextForm.h"

#include <array>

namespace {

constexpr std::size_t kPieceCount = 8;

// The text split at semicolons into at most eight pieces; missing pieces
// stay empty.
std::array<std::wstring, kPieceCount> splitPieces(const std::wstring& text)
{
    std::array<std::wstring, kPieceCount> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i < kPieceCount && start < text.size(); ++i) {
        const std::size_t semicolon = text.find(L';', start);
        if (semicolon == std::wstring::npos) {
            pieces[i] = text.substr(start);
            break;
        }
        pieces[i] = text.substr(start, semicolon - start);
        start = semicolon + 1;
    }
    return pieces;
}

}  // namespace

UScanConvert::UScanConvert()
    : samplingFrequency(0), lineDensity(0), deviationAngle(0), extensionAngle(0), speedOfSound(0)
{
}

UScanConvert::UScanConvert(const UScanConvert& other) = default;

UScanConvert::UScanConvert(const std::wstring& text) : UScanConvert()
{
    const auto pieces = splitPieces(text);
    microns = UPoint(pieces[0]);
    origin = UPoint(pieces[1]);
    samplingFrequency = UTextForm::toInt(pieces[2]);
    lineDensity = UTextForm::toInt(pieces[3]);
    deviationAngle = UTextForm::toInt(pieces[4]);
    extensionAngle = UTextForm::toInt(pieces[5]);
    speedOfSound = UTextForm::toInt(pieces[6]);
    imageRect = URect(pieces[7]);
}

UScanConvert& UScanConvert::operator=(const UScanConvert& other) = default;

bool UScanConvert::operator==(const UScanConvert& other) const
{
    return microns == other.microns && origin == other.origin && samplingFrequency == other.samplingFrequency &&
           lineDensity == other.lineDensity && deviationAngle == other.deviationAngle &&
           extensionAngle == other.extensionAngle && speedOfSound == other.speedOfSound &&
           imageRect == other.imageRect;
}

bool UScanConvert::operator!=(const UScanConvert& other) const { return !(*this == other); }

std::wstring UScanConvert::ToString() const
{
    return platform::wformat(L"%s; %s; %d; %d; %d; %d; %d; %s", microns.ToString().c_str(),
                             origin.ToString().c_str(), samplingFrequency, lineDensity, deviationAngle,
                             extensionAngle, speedOfSound, imageRect.ToString().c_str());
}
