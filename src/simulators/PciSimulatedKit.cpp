#include "simulators/PciSimulatedKit.h"

#include <algorithm>

namespace simulators {

using platform::kUsbInsufficientResources;
using platform::kUsbInvalidHandle;
using platform::kUsbInvalidParameter;
using platform::kUsbNotAvailable;
using platform::kUsbSuccess;

std::shared_ptr<PciSimulatedBoard> PciSimulatedKit::plug(PciSimulatedBoardConfig config)
{
    auto board = std::make_shared<PciSimulatedBoard>(config);
    plug(board);
    return board;
}

void PciSimulatedKit::plug(const std::shared_ptr<PciSimulatedBoard>& board)
{
    std::lock_guard lock(mutex_);
    if (board && std::find(plugged_.begin(), plugged_.end(), board) == plugged_.end()) {
        board->attachKernel(kernel_);
        plugged_.push_back(board);
    }
}

PciSimulatedKit::~PciSimulatedKit()
{
    for (const auto& board : plugged_)
        board->halt();
}

void PciSimulatedKit::unplug(const std::shared_ptr<PciSimulatedBoard>& board)
{
    {
        std::lock_guard lock(mutex_);
        plugged_.erase(std::remove(plugged_.begin(), plugged_.end(), board), plugged_.end());
    }
    if (board)
        board->halt();
}

void PciSimulatedKit::setKernelDriverPresent(bool present)
{
    std::lock_guard lock(mutex_);
    kernelPresent_ = present;
}

void PciSimulatedKit::setKernelDriverVersion(uint32_t version)
{
    std::lock_guard lock(mutex_);
    kernelVersion_ = version;
}

void PciSimulatedKit::setOpenRefused(bool refused)
{
    std::lock_guard lock(mutex_);
    openRefused_ = refused;
}

size_t PciSimulatedKit::openCards() const
{
    std::lock_guard lock(mutex_);
    return open_.size();
}

size_t PciSimulatedKit::openKernelHandles() const
{
    std::lock_guard lock(mutex_);
    return kernelHandles_.size();
}

bool PciSimulatedKit::kernelUsable() const
{
    return kernelPresent_ && kernelVersion_ >= kMinimumKernelVersion;
}

uint32_t PciSimulatedKit::openKernelDriver(platform::PciKernelHandle& handle)
{
    std::lock_guard lock(mutex_);
    handle = 0;
    if (!kernelPresent_)
        return kUsbNotAvailable;
    handle = nextHandle_++;
    kernelHandles_.insert(handle);
    return kUsbSuccess;
}

void PciSimulatedKit::closeKernelDriver(platform::PciKernelHandle handle)
{
    std::lock_guard lock(mutex_);
    kernelHandles_.erase(handle);
}

uint32_t PciSimulatedKit::controlRequest(platform::PciKernelHandle handle, uint32_t code, void* record, size_t size,
                                         void*& hostAddress)
{
    {
        std::lock_guard lock(mutex_);
        if (!kernelHandles_.contains(handle))
            return kUsbInvalidHandle;
    }
    return kernel_->request(code, record, size, hostAddress);
}

std::vector<std::shared_ptr<PciSimulatedBoard>> PciSimulatedKit::matching(uint16_t vendorId, uint16_t deviceId) const
{
    std::vector<std::shared_ptr<PciSimulatedBoard>> found;
    for (const auto& board : plugged_)
        if (board->config().vendorId == vendorId && board->config().deviceId == deviceId)
            found.push_back(board);
    return found;
}

uint32_t PciSimulatedKit::countCards(uint16_t vendorId, uint16_t deviceId, uint32_t& count)
{
    std::lock_guard lock(mutex_);
    count = 0;
    if (!kernelUsable())
        return kUsbNotAvailable;
    count = static_cast<uint32_t>(matching(vendorId, deviceId).size());
    return kUsbSuccess;
}

uint32_t PciSimulatedKit::openCard(uint16_t vendorId, uint16_t deviceId, uint32_t index, uint32_t,
                                   platform::PciCardHandle& card)
{
    std::lock_guard lock(mutex_);
    card = 0;
    if (!kernelUsable())
        return kUsbNotAvailable;
    const auto boards = matching(vendorId, deviceId);
    if (index >= boards.size())
        return kUsbInvalidParameter;
    const auto& board = boards[index];
    const bool taken = std::any_of(open_.begin(), open_.end(), [&](const auto& entry) { return entry.second.board == board; });
    if (openRefused_ || taken)
        return kUsbInsufficientResources;
    card = nextHandle_++;
    const auto kernel = nextHandle_++;
    kernelHandles_.insert(kernel);
    open_[card] = OpenCard{board, static_cast<uint32_t>(card), kernel};
    board->opened();
    return kUsbSuccess;
}

uint32_t PciSimulatedKit::closeCard(platform::PciCardHandle card)
{
    std::shared_ptr<PciSimulatedBoard> unused;
    {
        std::lock_guard lock(mutex_);
        const auto found = open_.find(card);
        if (found == open_.end())
            return kUsbInvalidHandle;
        unused = found->second.board;
        kernelHandles_.erase(found->second.kernel);
        open_.erase(found);
        for (const auto& [handle, other] : open_)
            if (other.board == unused)
                unused.reset();
    }
    // With its last handle closed nobody collects the board's data any more:
    // its acquisition thread ends with the driver that started it.
    if (unused)
        unused->halt();
    return kUsbSuccess;
}

std::shared_ptr<PciSimulatedBoard> PciSimulatedKit::boardOf(platform::PciCardHandle card) const
{
    std::lock_guard lock(mutex_);
    const auto found = open_.find(card);
    if (found == open_.end())
        return nullptr;
    const auto& board = found->second.board;
    return std::find(plugged_.begin(), plugged_.end(), board) == plugged_.end() ? nullptr : board;
}

uint32_t PciSimulatedKit::cardSlot(platform::PciCardHandle card, platform::PciSlot& slot)
{
    return onBoard(card, [&](PciSimulatedBoard& board) { slot = board.config().slot; });
}

uint32_t PciSimulatedKit::cardRegistration(platform::PciCardHandle card, uint32_t& registration,
                                           platform::PciKernelHandle& kernel)
{
    std::lock_guard lock(mutex_);
    const auto found = open_.find(card);
    if (found == open_.end())
        return kUsbInvalidHandle;
    registration = found->second.registration;
    kernel = found->second.kernel;
    return kUsbSuccess;
}

uint32_t PciSimulatedKit::readConfig(platform::PciCardHandle card, uint32_t offset, uint32_t& value)
{
    return onBoard(card, [&](PciSimulatedBoard& board) { value = board.readConfig(offset); });
}

uint32_t PciSimulatedKit::writeConfig(platform::PciCardHandle card, uint32_t offset, uint32_t value)
{
    return onBoard(card, [&](PciSimulatedBoard& board) { board.writeConfig(offset, value); });
}

uint32_t PciSimulatedKit::readWord(platform::PciCardHandle card, uint32_t offset, uint32_t& value)
{
    return onBoard(card, [&](PciSimulatedBoard& board) { value = board.readWord(offset); });
}

uint32_t PciSimulatedKit::writeWord(platform::PciCardHandle card, uint32_t offset, uint32_t value)
{
    return onBoard(card, [&](PciSimulatedBoard& board) { board.writeWord(offset, value); });
}

uint32_t PciSimulatedKit::readBlock(platform::PciCardHandle card, uint32_t offset, uint32_t* words, size_t count)
{
    return onBoard(card, [&](PciSimulatedBoard& board) { board.readBlock(offset, words, count); });
}

uint32_t PciSimulatedKit::writeBlock(platform::PciCardHandle card, uint32_t offset, const uint32_t* words,
                                     size_t count)
{
    return onBoard(card, [&](PciSimulatedBoard& board) { board.writeBlock(offset, words, count); });
}

void PciSimulatedKit::waited(std::chrono::microseconds nominal)
{
    std::vector<std::shared_ptr<PciSimulatedBoard>> boards;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [handle, open] : open_)
            boards.push_back(open.board);
    }
    for (const auto& board : boards)
        board->noteWait(static_cast<uint32_t>(nominal.count()));
}

} // namespace simulators
