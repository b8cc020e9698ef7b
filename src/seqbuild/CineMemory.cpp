/*
 * Owns one block of zeroed memory and, given a driver handle, has it pinned and handed to the DMA
 * controller. The controller gets the raw base address.
 */
#include "seqbuild/CineMemory.h"

#include "kvz_driver/KvzDriverFactory.h"

#include <algorithm>
#include <cstring>

CineMemory::CineMemory()
    : m_memory(std::make_unique<MemoryBlock>())
    , m_dmaController(KvzDriverFactory::createDmaController())
{
}

CineMemory::~CineMemory()
{
    // The block goes last because the controller was given its address.
    m_locker.reset();
    m_dmaController.reset();
    m_memory.reset();
}

bool CineMemory::create(unsigned size, void* kernelHandle, uint32_t cardHandle)
{
    if (m_memory->GetSize() < size)
        m_memory->Alloc(size, 0);
    const bool allocated = m_memory->GetSize() >= size && (size == 0 || m_memory->Ptr() != nullptr);
    m_memory->Clear(0);
    m_size = static_cast<int32_t>(size);
    // A failed allocation leaves no memory to pin: the controller would be
    // handed a null base with a non-zero size.
    if (getBase() && kernelHandle && m_dmaController) {
        m_locker = KvzDriverFactory::createMemoryLocker(kernelHandle, cardHandle);
        m_dmaController->create(m_locker, getBase(), static_cast<uint32_t>(m_size));
    }
    return allocated;
}

void CineMemory::erase()
{
    // A failed allocation can leave the block smaller than m_size, which create sets regardless;
    // the smaller of the two bounds the fill.
    if (getBase() && m_size > 0)
        std::memset(getBase(), 0, std::min(static_cast<unsigned>(m_size), m_memory->GetSize()));
}
