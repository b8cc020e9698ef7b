// What a spectral strip's grey says of the power it shows. Each pixel is one
// bin of one spectrum, its power scattered about the bin's mean as a
// speckle's is (exponentially), drawn as grey on a straight ramp of the
// display's grey levels a dB above its black (the reject level) up to white.
// Averaged over a sweep's columns, a row's grey tells the mean power in its
// bin, even where most of its pixels lie under black: a band's level and its
// edge read off the power that the grey ramp and its black clip.
#pragma once

#include <vector>

namespace lumbo_image {

class StripPower {
public:
    // The display's map: `greyPerDb` grey levels a dB, white at 255.
    explicit StripPower(double greyPerDb);

    double greyPerDb() const { return m_greyPerDb; }
    // The mean grey of pixels whose power averages `dB` over black.
    double meanGrey(double dB) const;
    // The mean power over black (1 at black) that pixels of this mean grey
    // show; 0 for a mean this near black, which no power tells from
    // none.
    double power(double meanGrey) const;

    // The least mean grey a row must have to tell a power from none: a
    // twentieth of a grey level, over a sweep's columns.
    static constexpr double kLeastMeanGrey = 0.05;

private:
    static constexpr double kFrom = -30, kStep = 0.1; // dB over black of the table's first entry, and between entries
    double m_greyPerDb;
    std::vector<double> m_grey; // the mean grey, kFrom dB and up in steps of kStep
};

} // namespace lumbo_image
