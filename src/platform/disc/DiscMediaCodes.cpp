#include "platform/disc/DiscMediaCodes.h"

#include <libburn/libburn.h>

namespace platform {

int discTypeOfProfile(int profile)
{
    switch (profile) {
    case 0x08: return 1;   // CD-ROM
    case 0x09: return 2;   // CD-R
    case 0x0a: return 3;   // CD-RW
    case 0x10: return 4;   // DVD-ROM
    case 0x11:             // DVD-R sequential
    case 0x15:             // DVD-R dual layer sequential
    case 0x16: return 5;   // DVD-R dual layer jump
    case 0x12: return 6;   // DVD-RAM
    case 0x13: return 7;   // DVD-RW restricted overwrite
    case 0x14: return 8;   // DVD-RW sequential
    case 0x1a:             // DVD+RW
    case 0x2a: return 9;   // DVD+RW dual layer
    case 0x20: return 10;  // DDCD-ROM
    case 0x21: return 11;  // DDCD-R
    case 0x22: return 12;  // DDCD-RW
    case 0x1b:             // DVD+R
    case 0x2b: return 13;  // DVD+R dual layer
    default: return 0;
    }
}

int discStatusOfBurnStatus(int burnStatus)
{
    switch (burnStatus) {
    case burn::BURN_DISC_BLANK: return 0;
    case burn::BURN_DISC_APPENDABLE: return 1;
    case burn::BURN_DISC_FULL: return 2;
    default: return 3;
    }
}

} // namespace platform
