/*
 * Chooses the volume control class for a volume type and registers that choice as the factory
 * behind IVolumeControl.
 */
#include "widgets/SystemVolumeControls.h"

#include "utility/OperatingSystem.h"
#include "widgets/CVolumeControl.h"
#include "widgets/VistaVolume.h"

namespace SystemVolumeControls {

std::unique_ptr<IVolumeControl> create(IVolumeControl::VolumeType type)
{
    // Under a 32-bit kernel the master volume gets the mixer control too.
    if (type == IVolumeControl::Master && kvz::os::is64BitKernel())
        return std::make_unique<VistaVolume>();
    return std::make_unique<CVolumeControl>(type);
}

void install()
{
    IVolumeControl::setFactory(&create);
}

void withdraw()
{
    IVolumeControl::setFactory({});
}

} // namespace SystemVolumeControls
