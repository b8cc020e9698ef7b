#pragma once

#include "platform/PciKit.h"
#include "simulators/PciSimulatedBoard.h"
#include "simulators/PciSimulatedKernel.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace simulators {

// A PCI kit whose bus holds simulated boards and whose kernel driver can be
// taken away or made too old. Waits the driver reports go onto the trace of
// every open board.
class PciSimulatedKit : public platform::PciKit {
public:
    // The oldest kernel driver the card library accepts.
    static constexpr uint32_t kMinimumKernelVersion = 1120;

    PciSimulatedKit() = default;
    // Stops the acquisition threads of the boards still plugged.
    ~PciSimulatedKit() override;
    PciSimulatedKit(const PciSimulatedKit&) = delete;
    PciSimulatedKit& operator=(const PciSimulatedKit&) = delete;

    // Bus side, for tests and the demonstration.
    std::shared_ptr<PciSimulatedBoard> plug(PciSimulatedBoardConfig config = {});
    void plug(const std::shared_ptr<PciSimulatedBoard>& board);
    // The board stops answering at once, also under handles already open,
    // and stops acquiring.
    void unplug(const std::shared_ptr<PciSimulatedBoard>& board);
    void setKernelDriverPresent(bool present);
    void setKernelDriverVersion(uint32_t version);
    // Opening any card fails, as when another program holds its resources.
    void setOpenRefused(bool refused);
    size_t openCards() const;
    size_t openKernelHandles() const;
    // The kernel driver's DMA side: page plan, lock accounting, bus map.
    PciSimulatedKernel& kernel() { return *kernel_; }

    uint32_t openKernelDriver(platform::PciKernelHandle& handle) override;
    void closeKernelDriver(platform::PciKernelHandle handle) override;
    uint32_t controlRequest(platform::PciKernelHandle handle, uint32_t code, void* record, size_t size,
                            void*& hostAddress) override;

    uint32_t countCards(uint16_t vendorId, uint16_t deviceId, uint32_t& count) override;
    uint32_t openCard(uint16_t vendorId, uint16_t deviceId, uint32_t index, uint32_t options,
                      platform::PciCardHandle& card) override;
    uint32_t closeCard(platform::PciCardHandle card) override;
    uint32_t cardSlot(platform::PciCardHandle card, platform::PciSlot& slot) override;
    uint32_t cardRegistration(platform::PciCardHandle card, uint32_t& registration,
                              platform::PciKernelHandle& kernel) override;
    uint32_t readConfig(platform::PciCardHandle card, uint32_t offset, uint32_t& value) override;
    uint32_t writeConfig(platform::PciCardHandle card, uint32_t offset, uint32_t value) override;
    uint32_t readWord(platform::PciCardHandle card, uint32_t offset, uint32_t& value) override;
    uint32_t writeWord(platform::PciCardHandle card, uint32_t offset, uint32_t value) override;
    uint32_t readBlock(platform::PciCardHandle card, uint32_t offset, uint32_t* words, size_t count) override;
    uint32_t writeBlock(platform::PciCardHandle card, uint32_t offset, const uint32_t* words, size_t count) override;
    void waited(std::chrono::microseconds nominal) override;

private:
    struct OpenCard {
        std::shared_ptr<PciSimulatedBoard> board;
        uint32_t registration = 0;
        platform::PciKernelHandle kernel = 0;
    };

    bool kernelUsable() const;
    std::vector<std::shared_ptr<PciSimulatedBoard>> matching(uint16_t vendorId, uint16_t deviceId) const;
    // The board behind an open handle while it is still plugged, else null.
    std::shared_ptr<PciSimulatedBoard> boardOf(platform::PciCardHandle card) const;
    // Runs the access on the board behind the handle; "device gone" without one.
    template <typename Access>
    uint32_t onBoard(platform::PciCardHandle card, Access access) const
    {
        const auto board = boardOf(card);
        if (!board)
            return platform::kUsbDeviceGone;
        access(*board);
        return platform::kUsbSuccess;
    }

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<PciSimulatedBoard>> plugged_;
    std::map<platform::PciCardHandle, OpenCard> open_;
    std::set<platform::PciKernelHandle> kernelHandles_;
    bool kernelPresent_ = true;
    uint32_t kernelVersion_ = 1200;
    bool openRefused_ = false;
    std::shared_ptr<PciSimulatedKernel> kernel_ = std::make_shared<PciSimulatedKernel>();
    uint64_t nextHandle_ = 1;
};

} // namespace simulators
