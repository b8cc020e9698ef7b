#pragma once

#include "sysutil/URect.h"

#include <cstdint>
#include <cstdio>
#include <string>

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
};
