#pragma once

#include "hwdriver/DmaControllerBase.h"
#include "hwdriver/IMemoryLocker.h"
#include "sysutil/MemoryBlock.h"

#include <cstdint>
#include <memory>

// The zero-filled memory the hardware writes its frames into by DMA. Holds
// the DMA controller for its whole life and, once created with the card's
// kernel driver handle, the memory locker that pins the memory for it.
class CineMemory {
public:
    CineMemory();
    virtual ~CineMemory();
    CineMemory(const CineMemory&) = delete;
    CineMemory& operator=(const CineMemory&) = delete;

    // Keeps the memory when it is already large enough, else reallocates it;
    // always clears it. With a kernel driver handle and a DMA controller the
    // memory is handed to the controller through a new locker. True when
    // the memory holds at least size bytes.
    bool create(unsigned size, void* kernelHandle, uint32_t cardHandle);
    void erase();

    unsigned char* getBase() const { return m_memory->Ptr(); }
    // The size asked for at the last create, also when the memory is larger.
    int32_t getSize() const { return m_size; }
    DmaControllerBase* getDmaController() const { return m_dmaController.get(); }

private:
    std::unique_ptr<MemoryBlock> m_memory;
    std::shared_ptr<DmaControllerBase> m_dmaController;
    std::shared_ptr<kvz::IMemoryLocker> m_locker;
    int32_t m_size = 0;
};
