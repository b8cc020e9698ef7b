#pragma once

#include "simulators/PciSimulatedAperture.h"
#include "simulators/PciSimulatedFocusDecoder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace simulators {

// How strongly a line hears a scatterer beside its axis, depth by depth: the
// transmit pattern of the shoot's elements, focused where their delays
// converge, times the receive pattern of the channels that the focus record
// has opened at that depth, weighted by its apodisation and focused where
// its delays converge there. In focus a pattern is the row's focal pattern
// (width about wavelength × range / row width) with its side lobes; out of
// focus its main lobe widens to the row's shadow and the side lobes are
// gone. Lengths in micrometres; the beam's axis runs from its origin along
// its direction, `along` counts down it and `across` beside it.
class PciSimulatedFocusing {
public:
    struct Transmitter {
        double across = 0, along = 0;
        double delay = 0; // firing delay, 12.5 ns ticks
    };
    struct Receiver {
        double across = 0, along = 0;
        PciSimulatedFocusDecoder::Channel channel;
    };
    // The pattern of a row of elements; rows alike share one.
    using Patterns = std::function<std::shared_ptr<const PciSimulatedAperture>(const std::vector<double>& positions,
                                                                               const std::vector<double>& weights)>;
    struct Medium {
        double sound = 1540;      // m/s, that is µm/µs
        double wavelength = 308;  // µm
    };

    // The profile over depths from `nearest` to `farthest` along the axis.
    PciSimulatedFocusing(const std::vector<Transmitter>& transmit, const std::vector<Receiver>& receive, Medium medium,
                         double nearest, double farthest, const Patterns& patterns);

    // The two-way weight of a scatterer `along` the axis, `across` it: 1 on
    // the axis at the focus, 0 where no channel listens yet.
    float weight(double along, double across) const
    {
        const double at = std::min(std::max((along - nearest_) / kStep + 0.5, 0.0), last_);
        const Depth& d = depths_[static_cast<size_t>(at)];
        const double receiveAcross = std::abs(across - d.receiveShift);
        if (!d.receive || std::abs(across) > d.transmitReach || receiveAcross > d.receiveReach)
            return 0.0f;
        return transmit_->at(std::abs(across) * d.transmitScale) * d.receive->at(receiveAcross * d.receiveScale);
    }
    // The noise of one element's input as the channels open at a depth sum
    // it, against a focused echo: the sum is scaled so that an echo in focus
    // reads the same through any aperture, so N equal channels carry 1/√N
    // of an element's noise (√N of it against the echo's N); apodised ones
    // sqrt(Σw²)/Σw. 1 where no channel listens yet.
    float noiseShare(double along) const
    {
        const double at = std::min(std::max((along - nearest_) / kStep + 0.5, 0.0), last_);
        return depths_[static_cast<size_t>(at)].noiseShare;
    }
    // How far beside the axis any depth hears anything (µm).
    double reach() const { return reach_; }
    // Where the shoot's delays focus (µm along the axis); 0: nowhere ahead.
    double transmitFocus() const { return transmitCurvature_ > 0 ? 1 / transmitCurvature_ : 0.0; }

private:
    static constexpr double kStep = 256; // µm between depths of the grid
    struct Depth {
        float transmitScale = 0; // q per µm across
        float receiveScale = 0;
        float receiveShift = 0;  // µm: where the receive delays point beside the axis
        float transmitReach = 0; // µm across beyond which a pattern is 0
        float receiveReach = 0;
        const PciSimulatedAperture* receive = nullptr;
        float noiseShare = 1;
    };
    // A pattern's scale (q per µm) at a range, and how far across it reaches.
    struct Spread {
        float scale = 0;
        float reach = 0;
    };
    Spread spread(const PciSimulatedAperture& row, double range, double curvature) const;
    // The channels listening at a depth, in the order given, in the first
    // entries of each: room for every channel, made once for all depths.
    struct Row {
        explicit Row(size_t channels);
        std::vector<double> across, delay, weight;
    };
    Depth receiveAt(double along, const std::vector<Receiver>& receive, const Patterns& patterns, Row& row);

    Medium medium_;
    double nearest_;
    double last_ = 0;
    double transmitCurvature_ = 0; // 1 / focus distance; 0 or less: unfocused
    std::shared_ptr<const PciSimulatedAperture> transmit_;
    std::vector<std::shared_ptr<const PciSimulatedAperture>> held_;
    size_t heldCount_ = 0; // channels in the last row held
    std::vector<Depth> depths_;
    double reach_ = 0;
};

} // namespace simulators
