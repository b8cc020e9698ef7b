// When each colour line fires within a pass of the sequence, worked out from
// the settings as the sequencer lays a colour pass out: the B lines first,
// then the colour box's lines in groups of as many as one pulse period
// holds (each line's echoes from the box's bottom in before the next
// shot), each group a run of dummy lines and then its ensemble, the group's
// lines in turn at every pulse; the pass as long as the frame rate states.
#pragma once

#include "lumbo-image/phantom/PhantomMotion.h"

namespace lumbo_image {

struct ColourFiring {
    // Seconds: the pass, from its start to the first colour line, a
    // group's dummies and ensemble, and a colour line.
    double period = 0;
    double colourStart = 0;
    double groupLength = 0;
    double lineLength = 0;
    int dummies = 0;
    int ensemble = 0;
    int perGroup = 0;    // colour lines a group
    int firstLine = 0;   // the box's first colour line, at the line density
    int lines = 0;       // the box's colour lines
    double spacing = 0;  // the colour lines' spacing, in lines of the array's elements
    // False where the settings leave the colour lines' times unknown: no
    // colour box or pulse period, or a frame-rate limit whose filler lines
    // the sequence lays out after them.
    bool known = false;

    // From the current settings, for a probe of `elements` elements.
    static ColourFiring current(int elements);

    // The board's time the colour line nearest `line` (in elements, as a
    // pixel's place along the array) fires its ensemble in the pass
    // `shown` names, from its first shot to its last; not known where the
    // times or the pass are not.
    BoardTime ensembleOf(const BoardTime& shown, double line) const;
    // Where a pixel between two colour lines shows both: from the first
    // shot of the earlier to the last of the later.
    BoardTime ensemblesAbout(const BoardTime& shown, double line) const;
};

} // namespace lumbo_image
