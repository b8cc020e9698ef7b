#pragma once

// The host's mouse-handling flags that the user mode and freeze state steer:
// imaging (the user mode is imaging) and frozen.
namespace hostmouse {

void setImaging(bool imaging);
void setFreeze(bool frozen);
bool imaging();
bool frozen();

} // namespace hostmouse
