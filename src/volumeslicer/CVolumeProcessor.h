#pragma once

#include "adaptfilt/ASRFilter.h"
#include "imgchain/CVEnhanceFilter.h"
#include "imgchain/GammaMap.h"
#include "imgchain/prmsFilterB.h"
#include "imgchain/prmsMapB.h"
#include "volumeslicer/_resliceParams.h"

#include <QObject>

#include <cstdint>

// Cuts one plane (or a slab of parallel planes) through a volume of B frames
// swept by a motorised convex probe: each output pixel is mapped into the
// probe's frame, line and sample and sampled there. Called under the volume
// store's lock.
class CVolumeProcessor : public QObject {
    Q_OBJECT
public:
    // The Shepard window buffers hold this many voxels.
    static constexpr int kMaxWindow = 512;

    CVolumeProcessor();
    ~CVolumeProcessor() override;

    // False, and no slice is made until valid settings come, for settings
    // that give no geometry: a dimension of 0, a thickness step below 1.
    bool SetParams(const _resliceParams& params, const prmsMapB& map, const prmsFilterB& filter);
    // volume: frames x lines x samples bytes as the settings give them.
    void Reslice(const std::uint8_t* volume);

    // The needle on the output grid: origin column, origin row, column step,
    // row step per unit of the needle's direction.
    const double* NeedleProjection() const { return m_needle; }
    float PixelSize() const { return m_pixelSize; }
    const _resliceParams& Params() const { return m_params; }
    // The Shepard window ranges in use, after clamping to kMaxWindow voxels.
    int PsiRange() const { return m_psi; }
    int ThetaRange() const { return m_theta; }
    int RRange() const { return m_r; }

signals:
    // The receiver owns image (new[]; free with delete[]).
    void setNotifyProcessedImage(unsigned char* image, int imW, int imH);

private:
    struct Probe;
    void ComputeGeometry();
    void ClampWindow();
    int Sample(const std::uint8_t* volume, double x, double y, double z, bool& hasValue) const;
    int Shepard(const std::uint8_t* volume, int f0, int f1, int l0, int l1, int s0, int s1, float px, float py,
                float pz) const;
    void Filter(std::uint8_t* image);

    double m_needle[4] = {0, 0, 0, 0};
    double m_forward[3][4] = {};
    _resliceParams m_params;
    double m_inverse[3][4] = {};
    float m_lineAngle = 0.0f;
    float m_frameAngle = 0.0f;
    float m_sampleSpacing = 0.0f;
    float m_centreOffset = 0.0f;
    float m_pixelSize = 0.0f;
    bool m_valid = false;
    bool m_mapChanged = false;
    bool m_filterChanged = false;
    int m_psi = 0;
    int m_theta = 0;
    int m_r = 0;
    prmsMapB m_map;
    prmsFilterB m_filter;
    GammaMap m_gamma;
    ASRFilter m_asr;
    CVEnhanceFilterTool m_enhance;
};
