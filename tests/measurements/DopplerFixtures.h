#pragma once

// The signal templates come before Qt's headers, whose emit macro they
// would otherwise meet.
#include "Measurements/CMeasurementCollection.h"

#include "MeasurementScratch.h"
#include "Presets/CModeVariableCollection.h"
#include "Presets/CPreset.h"
#include "commonui/CDopplerScaling.h"
#include "commonui/spectralTraceData.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// A spectral Doppler display of 128 rows and 128 bins with the baseline in
// the middle: 0.01 m/s per pixel row and per bin; the scaling before it
// comes back at the end.
class DopplerScalingScope {
public:
    DopplerScalingScope()
    {
        CDopplerScaling::SetVSound(1280);
        CDopplerScaling::SetPWPRP(1000);
        CDopplerScaling::SetPWFreq(500000);
        CDopplerScaling::SetPWVesselAngle(0);
        CDopplerScaling::SetVecDopScaleFactor(1.0);
        CDopplerScaling::SetPWDisplayHeight(128);
        CDopplerScaling::SetPWFFT(128);
        CDopplerScaling::SetBaselineStartPos(0);
    }
    ~DopplerScalingScope()
    {
        CDopplerScaling::SetVSound(m_vsound);
        CDopplerScaling::SetPWPRP(m_prp);
        CDopplerScaling::SetPWFreq(m_freq);
        CDopplerScaling::SetPWVesselAngle(m_angle);
        CDopplerScaling::SetVecDopScaleFactor(m_scale);
        CDopplerScaling::SetPWDisplayHeight(m_height);
        CDopplerScaling::SetPWFFT(m_fft);
        CDopplerScaling::SetBaselineStartPos(m_start);
    }
    DopplerScalingScope(const DopplerScalingScope&) = delete;
    DopplerScalingScope& operator=(const DopplerScalingScope&) = delete;

private:
    int32_t m_vsound = CDopplerScaling::GetVSound();
    int32_t m_prp = CDopplerScaling::GetPWPRP();
    int32_t m_freq = CDopplerScaling::GetPWFreq();
    int32_t m_angle = CDopplerScaling::GetPWVesselAngle();
    double m_scale = CDopplerScaling::GetVecDopScaleFactor();
    int32_t m_height = CDopplerScaling::GetPWDisplayHeight();
    int32_t m_fft = CDopplerScaling::GetPWFFT();
    double m_start = CDopplerScaling::GetBaselineStartPos();
};

// The envelope of a heart cycle as the tests generate it: from the
// diastolic bin a rise over six samples to the systolic bin, then a linear
// fall back over the rest of the cycle's samples.
struct GeneratedEnvelope {
    static constexpr double kDiastolicBin = 54; // 0.1 m/s over the baseline bin 64
    static constexpr double kSystolicBin = 14;  // 0.5 m/s
    static constexpr int kRise = 6;
    static constexpr int kCycleLength = 100;

    static std::vector<double> cycles(int count)
    {
        std::vector<double> bins;
        for (int c = 0; c < count; ++c) {
            for (int i = 0; i < kCycleLength; ++i) {
                if (i <= kRise)
                    bins.push_back(kDiastolicBin + (kSystolicBin - kDiastolicBin) * i / kRise);
                else
                    bins.push_back(kSystolicBin +
                                   (kDiastolicBin - kSystolicBin) * (i - kRise) / (kCycleLength - kRise));
            }
        }
        return bins;
    }
};

// The processor's four trace sets, set 2 holding the given envelope bytes.
class TraceBuffers {
public:
    explicit TraceBuffers(const std::vector<double>& envelope)
    {
        for (auto& set : m_sets)
            set.assign(envelope.size(), 0);
        for (std::size_t k = 0; k < envelope.size(); ++k)
            m_sets[2][k] = static_cast<unsigned char>(envelope[k]);
        data.setData({m_sets[0].data(), m_sets[1].data(), m_sets[2].data(), m_sets[3].data()},
                     static_cast<int>(envelope.size()));
        data.setCurrentLine(&currentLine);
    }
    unsigned char* envelope() { return m_sets[2].data(); }

    spectralTraceData data;
    int currentLine = 0;

private:
    std::array<std::vector<unsigned char>, 4> m_sets;
};

// A measurement collection whose packages belong to one clinical application.
class ApplicationCollection {
public:
    ApplicationCollection(const MeasurementScratch& scratch, int application)
    {
        const std::string id = std::to_string(application);
        scratch.settings("measurements.xml", "<measurements><application id=\"" + id +
                                                 "\"><package name=\"P\"><measurement id=\"X\" name=\"X\" type=\"21\">"
                                                 "<item id=\"D\" name=\"D\"/></measurement></package>"
                                                 "</application></measurements>");
        collection.m_packages.Load();
        collection.m_packages.SetApp(application);
    }
    ~ApplicationCollection()
    {
        collection.Clear();
        CPackage::DeleteAll();
    }

    CMeasurementCollection collection;
};

// The process-wide mode variables of one clinical application.
class ApplicationModes {
public:
    ApplicationModes(const MeasurementScratch& scratch, int application)
    {
        SetupInfo setup;
        setup.m_app = application;
        setup.m_probes = {1};
        setup.m_research = 0;
        modes.LoadPreset(CPreset(CString(scratch.folder.write("preset.xml", "<preset/>")), setup, CPreset::Factory), 1);
    }

    CModeVariableCollection modes{true};
};
