/* The image-processing SDK: turns raw RF echo lines into 8-bit B-mode lines,
   scan-converts frames of B lines into display images and reduces their
   speckle, with the system's own processing. Usable from C and C++. One
   process-wide state, no handles; one thread of the program at a time.
   Results are 1 for success and 0 for failure; nothing is thrown. */
#ifndef BRISCA_BRISCA_H
#define BRISCA_BRISCA_H

#ifdef __cplusplus
extern "C" {
#endif

#pragma GCC visibility push(default)

/* Sets up the RF-to-B chain for lines of lineLength samples: a mixing
   frequency sweeping from startFreq to endFreq, a low-pass cut-off, the
   sampling frequency (all four in one unit), and the compression: a
   logarithmic table over dynamicRange dB from lowerLevel dB when
   logCompression is non-zero, else a linear one. 0, with the earlier set-up
   kept, when a frequency or the length is not usable. */
int briscaInitRfToB(int startFreq, int endFreq, int cutoffFreq, int samplingFreq, int lineLength,
                    int logCompression, int dynamicRange, int lowerLevel);
/* One RF line of lineLength samples into lineLength / 2^decimation bytes. */
int briscaProcessRfToB(const short* rf, int decimation, unsigned char* out);
/* Frees the whole state: the RF-to-B chain, the scan converter and the
   speckle filter. */
int briscaDestroy(void);

/* Builds the scan converter for an output image of width x height pixels
   from frames of samplesPerLine samples a line. */
int briscaInitSC(int width, int height, int samplesPerLine, int secondSize, int rectTop, int rectBottom,
                 int rectLeft, int rectRight, int samplingFreq, int lineDensity, int deviationAngle,
                 int extensionAngle, int originX, int originY, int micronsX, int micronsY, int numElements,
                 int pitch, int radius, int maxSteerAngle, int transmitOffset, int soundVelocity);
/* Converts one frame of B lines into the width x height image. */
int briscaScanConvert(const unsigned char* frame, unsigned char* image);
/* Speckle reduction of a width x height image with the five leading filter
   settings; 0 when the filter cannot work on an image of that size. */
int briscaEnhance(const unsigned char* source, unsigned char* destination, int width, int height, int setting1,
                  int setting2, int setting3, int setting4, int setting5);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif
