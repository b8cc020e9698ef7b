#pragma once

#include "sysutil/URect.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {
class ProfileStore;
}

// The system's small numeric helpers. Units: sampling frequency in Hz, speed
// of sound in m/s, distances in micrometres, pixel scale in micrometres per
// pixel, pulse repetition periods in microseconds, line durations in ticks of
// the 40 MHz hardware clock.
class sysutil {
public:
    // Nearest integer, halves away from zero.
    static int round(double value);
    // a / b rounded up and to nearest, for a >= 0 and b > 0; 0 when b is 0.
    static int CeilDivide(int a, int b);
    static int RoundDivide(int a, int b);

    // Micrometres between two echo samples (sound travels there and back).
    static double GetSampleSize(int samplingFrequency, int speedOfSound);
    static int MicronsToUSSamples(int microns, int samplingFrequency, int speedOfSound);
    static int USSamplesToMicrons(int samples, int samplingFrequency, int speedOfSound);
    static int PixelsToUSSamples(int pixels, int samplingFrequency, int micronsPerPixel, int speedOfSound);
    static int USSamplesToPixels(int samples, int samplingFrequency, int micronsPerPixel, int speedOfSound);

    static int CalcNumRFSamples(int depth, int speedOfSound, int decimationShift);
    static int CalcMonoPWSamples(int pulseRepetitionPeriod, int depth, int speedOfSound, int decimationShift);
    static int CalcLineDuration(int samples, int samplingFrequency, int extraTicks);
    static int MaxShootPRFLimited(int pulseRepetitionPeriod, int pulsesWanted);
    static int CalcFitLines(int total, int minimum);
    static void CalcFitLines(int total, int firstMinimum, int otherMinimum, int& divisor, int& count);

    static void ConvertRect(const URect& in, int a, int b, URect& out);
    static void CropRect(URect& rect, const URect& bounds);

    static void InvertImage(std::uint32_t* pixels, int width, int height);
    static void InvertImageB(std::uint8_t* bytes, int width, int height, int bytesPerPixel);
    static void MirrorImage(std::uint32_t* pixels, int width, int height);
    static void MirrorImageB(std::uint8_t* bytes, int width, int height, int bytesPerPixel);

    static double RawTeeToTemperature(int raw);
    static double RawMiniTeeToTemperature(int raw);
    static double RawTnTeeToPhase(int raw);
    static double RawMiniTnTeeToPhase(int raw);
    static int TemperatureToRawTnTee(double temperature);
    static int TemperatureToRawMiniTnTee(double temperature);

    // One line without its newline; false at the end of the file, with the
    // bytes read before it kept in line.
    static bool readLineOfTextFromFile(std::FILE* file, std::string& line);

    // Pixel geometry of the connected probe. "class" declares UPoint and
    // KvzProbe at global scope here; include sysutil/UPoint.h and
    // sysutil/KvzProbe.h to call these. Line in element units, sample along
    // the line, angles in thousandths of a degree. The pixel is written only
    // with a probe whose geometry places it; (0, 0) for an unknown array kind.
    // A phased array's lines leave one point, spread from the first line to
    // the last over the extension angle, as its scan-converted image shows.
    static void GetPixelCoordinates(int line, int sample, int& x, int& y, const class UPoint& microns,
                                    const UPoint& origin, int samplingFrequency, int deviationAngle,
                                    int extensionAngle, const class KvzProbe* probe, int speedOfSound);
    // Flags (only with width and height non-zero): 1 flips x, 2 flips y.
    static UPoint GetPixelCoordinates(int line, int sample, const UPoint& origin, const UPoint& microns,
                                      int samplingFrequency, int deviationAngle, int extensionAngle,
                                      const KvzProbe* probe, int speedOfSound, int lineOffset, int width,
                                      int height, int flags);
    // The lines spread by lineCount instead of the element count.
    static void GetPixelCoordinatesLD(int line, int sample, int& x, int& y, const UPoint& microns,
                                      const UPoint& origin, int samplingFrequency, int deviationAngle,
                                      int extensionAngle, const KvzProbe* probe, int speedOfSound, int lineCount);
    static UPoint GetPixelCoordinatesLD(int line, int sample, const UPoint& origin, const UPoint& microns,
                                        int samplingFrequency, int deviationAngle, int extensionAngle,
                                        const KvzProbe* probe, int speedOfSound, int lineCount, int lineOffset,
                                        int width, int height, int flags);
    // Choose the micrometres per pixel and the origin so that the image fits
    // the display; false, with the outputs untouched, for unusable input.
    static bool SizeImage(const URect& display, int depth, int sector, const KvzProbe* probe,
                          int samplingFrequency, int deviationAngle, int extensionAngle, int initialZoom,
                          int userZoom, const UPoint& userOffset, URect& image, UPoint& microns, UPoint& origin,
                          bool dualQuad, int speedOfSound, bool fit);
    static bool SizeImageZoom(const URect& display, const KvzProbe* probe, int samplingFrequency,
                              int deviationAngle, int extensionAngle, int userZoom, const UPoint& userOffset,
                              const URect& image, UPoint& microns, UPoint& origin, int zoomScale,
                              int speedOfSound);

    // Profile values of the current user under "Software\Kestrava\Orvena\"
    // followed by the section (platform::ProfileStore). Reads fall back to the
    // default; a write that fails leaves no value of that name behind.
    static int GetProfileIntW(const wchar_t* section, const wchar_t* entry, int defaultValue);
    static std::wstring GetProfileStringW(const wchar_t* section, const wchar_t* entry, const wchar_t* defaultValue);
    // Non-zero when a binary value was read into *data (new[]; the caller
    // frees it with delete[]).
    static int GetProfileBinary(const wchar_t* section, const wchar_t* entry, unsigned char** data,
                                unsigned long* bytes);
    static void WriteProfileInt(const wchar_t* section, const wchar_t* entry, int value);
    static void WriteProfileStringW(const wchar_t* section, const wchar_t* entry, const wchar_t* value);
    // 0 when written, non-zero when not.
    static int WriteProfileBinary(const wchar_t* section, const wchar_t* entry, const unsigned char* data,
                                  unsigned int bytes);
    static void DeleteProfileValue(const wchar_t* section, const wchar_t* entry);
    static void CopyProfileKey(const wchar_t* section, const wchar_t* source, const wchar_t* destination,
                               int deleteSource);
    static void RenameProfileKey(const wchar_t* section, const wchar_t* oldName, const wchar_t* newName);

private:
    // Keys are platform::ProfileStore keys of one open store.
    static void CopyProfileKey(platform::ProfileStore& store, int64_t sourceParent,
                               const std::wstring& sourceParentPath, const std::wstring& sourceName,
                               int64_t destinationParent, const std::wstring& destinationParentPath,
                               const std::wstring& destinationName);
};
