#pragma once

#include <cstddef>
#include <vector>

namespace simulators {

// The lateral beam pattern of a row of elements in its focal plane: the
// magnitude of the Fourier sum of the elements' weights over their
// positions, times each element's own directivity, tabulated over the
// spatial frequency q = lateral offset / (wavelength × range). Its main
// lobe narrows as the row widens, and its side lobes follow the weights: a
// row weighted alike has them at −13 dB, a tapered one far lower.
class PciSimulatedAperture {
public:
    // Element centres across the beam (µm), their weights (not all 0), and
    // an element's width (µm).
    PciSimulatedAperture(const std::vector<double>& positions, const std::vector<double>& weights, double pitch);

    // The pattern at q (1/µm), 1 on the axis; 0 from reach() on.
    float at(double q) const
    {
        const auto i = static_cast<size_t>(q * perUnit_ + 0.5);
        return i < table_.size() ? table_[i] : 0.0f;
    }
    double reach() const { return static_cast<double>(table_.size()) / perUnit_; }
    // Where the main lobe falls to half, and to its first null (1/µm).
    double halfWidth() const { return halfWidth_; }
    double mainLobe() const { return mainLobe_; }
    // The row's width for the shadow it casts out of focus (µm): that of a
    // row weighted alike with the same spread of weight about its centre.
    double width() const { return width_; }

private:
    std::vector<float> table_;
    double perUnit_ = 1;
    double halfWidth_ = 0;
    double mainLobe_ = 0;
    double width_ = 0;
};

} // namespace simulators
