#pragma once

#include <cstdint>

// The scaling of the spectral Doppler display, kept in one process-wide place
// so that the spectrum, its velocity scale and the measurement tools agree.
// The spectrum zone (and the vector Doppler scale zone) write it; everyone
// else reads.
//
// No lock: the writers run on the GUI thread, and a reader on another thread
// may see a mix of old and new values for the length of one update.
class CDopplerScaling {
public:
    CDopplerScaling() = delete;

    static int32_t GetPWPRP() { return m_pw_prp; }
    static int32_t GetPWFreq() { return m_pw_freq; }
    static int32_t GetPWFFT() { return m_pw_nfft; }
    static int32_t GetPWVesselAngle() { return m_pw_vesselangle; }
    static int32_t GetPWDisplayHeight() { return m_pw_displayheight; }
    static int32_t GetPWLRP() { return m_pw_lrp; }
    static int32_t GetVSound() { return m_vsound; }
    static double GetBaselineStartPos() { return m_pw_baselinestartpos; }
    static double GetVecDopScaleFactor() { return m_scalefactor; }

    static void SetPWPRP(int32_t value) { m_pw_prp = value; }
    static void SetPWFreq(int32_t value) { m_pw_freq = value; }
    static void SetPWFFT(int32_t value) { m_pw_nfft = value; }
    static void SetPWVesselAngle(int32_t value) { m_pw_vesselangle = value; }
    static void SetPWDisplayHeight(int32_t value) { m_pw_displayheight = value; }
    static void SetPWLRP(int32_t value) { m_pw_lrp = value; }
    static void SetVSound(int32_t value) { m_vsound = value; }
    static void SetBaselineStartPos(double value) { m_pw_baselinestartpos = value; }
    static void SetVecDopScaleFactor(double value) { m_scalefactor = value; }

    // The pixel row of an FFT bin; 0 while no FFT size is known.
    static double GetPixelBaseline(int bin);
    // The velocity that one pixel row stands for, in the unit of the speed of
    // sound; 0 when the period, frequency, height or scale factor is 0.
    // The angle is in thousandths of a degree.
    static double GetVelPerPixel(int speedOfSound, double period, double frequency, double displayHeight,
                                 double vesselAngle, double scaleFactor);
    static double GetVelPerPixel();
    // Degrees per pixel of the vector Doppler angle display; the display
    // height must be set first.
    static double GetVecAnglePerPixel();

    static int32_t m_pw_prp;
    static int32_t m_pw_freq;
    static int32_t m_pw_nfft;
    static int32_t m_pw_vesselangle;
    static int32_t m_pw_displayheight;
    static int32_t m_pw_lrp;
    static double m_pw_baselinestartpos;
    static int32_t m_vsound;
    static double m_scalefactor;
};
