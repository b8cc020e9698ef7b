#include "platform/disc/SystemDiscKit.h"

#include "platform/disc/LibburnDiscKit.h"
#include "platform/disc/SimulatedDiscKit.h"

namespace platform {

std::unique_ptr<DiscKit> makeSystemDiscKit()
{
    if (LibburnDiscKit::machineDriveCount() > 0)
        return std::make_unique<LibburnDiscKit>();
    return std::make_unique<SimulatedDiscKit>(std::make_shared<SimulatedDiscState>());
}

} // namespace platform
