#pragma once

#include "hwdriver/DmaControllerBase.h"
#include "hwdriver/IMemoryLocker.h"
#include "hwdriver/KvzDriverBase.h"
#include "hwdriver/Releaser.h"
#include "platform/PciKit.h"

#include <cstdint>
#include <memory>

namespace simulators {
class PciSimulatedBoard;
}

// The one process-wide driver object and the factory of the driver's
// auxiliary objects, over the build of the driver library this program uses.
namespace KvzDriverFactory {

// A new driver for generation 2, 3 or 4 that becomes the current one (the
// previous one is released first); null, with no current driver, otherwise,
// and when the simulated board's file (KVZ_SIMULATED_BOARD) cannot be used or
// describes a board of another generation: why is then on the error stream.
KvzDriverBase* newDriver(int generation);
// The generation of the board the drivers reach, as the board itself has it:
// for the unconfigured factory that of its board file, else the built-in
// board's 3. 0 once a program configured a kit of its own, whose boards the
// factory does not know; -1 when the board file cannot be used (why is then
// on the error stream).
int boardGeneration();
// Makes the given driver object the current one (the previous one is
// released first), for a program that brings a driver of its own, such as
// one that watches the calls into a real driver. Installing null leaves
// no current driver.
KvzDriverBase* install(kvz::Released<KvzDriverBase> driver);
// The current driver; null before newDriver and after destroyInstance.
KvzDriverBase* getInstance();
void destroyInstance();
// Leaves the current driver and the default board to the process's end:
// neither is destroyed with the static objects at exit, for an exit that
// came halfway through a call into them (a signal's handler calling
// exit()), whose locks the exiting thread may hold for good. getInstance
// gives null from then on; the driver stays usable through a pointer taken
// before.
void leaveToProcessEnd();

// The build's DMA controller, and a memory locker over a driver's kernel
// driver handle and card handle (getWinDriverHandle, getCardHandle).
kvz::Released<DmaControllerBase> createDmaController();
kvz::Released<kvz::IMemoryLocker> createMemoryLocker(void* kernelHandle, uint32_t cardHandle);

// The kit the driver build reaches the card through and its wait scale.
// Until this is called, the build gets a simulated kit with one default board.
void configure(std::shared_ptr<platform::PciKit> kit, double waitScale);
// The simulated board the unconfigured factory plugged for itself, so that
// a demonstration can look at it or show it a phantom of its own; null
// before the first driver and once configure was called.
std::shared_ptr<simulators::PciSimulatedBoard> defaultBoard();

} // namespace KvzDriverFactory
