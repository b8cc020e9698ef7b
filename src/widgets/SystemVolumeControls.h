#pragma once

#include "platform/IVolumeControl.h"

#include <memory>

// The volume controls of this machine behind IVolumeControl::create: the
// endpoint volume for the master volume under a 64-bit kernel, the mixer's
// line for every other.
namespace SystemVolumeControls {

std::unique_ptr<IVolumeControl> create(IVolumeControl::VolumeType type);
// Makes create the factory of IVolumeControl::create; the library does so
// while it is loaded.
void install();
void withdraw();

} // namespace SystemVolumeControls
