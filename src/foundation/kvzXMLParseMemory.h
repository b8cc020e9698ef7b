#pragma once

#include "foundation/kvzXMLParseBudget.h"

#include <xercesc/framework/MemoryManager.hpp>

#include <cstddef>
#include <cstdint>

namespace kvzxml {

// The memory of one parser and the document it builds, held to the budget
// of the file being read while armed. It outlives both: the document takes
// its memory from here for as long as it is kept.
class ParseMemory : public xercesc::MemoryManager {
public:
    // Arms the budget of a file of fileBytes bytes.
    void arm(std::size_t fileBytes);
    // Refuses any one block of more than bytes from here on, and remembers
    // that it did.
    void limitBlocks(std::size_t bytes) { m_blockLimit = bytes; }
    bool blockRefused() const { return m_blockRefused; }
    void disarm() { m_tally.disarm(); }
    bool exceeded() const { return m_tally.exceeded(); }
    std::size_t budget() const { return m_tally.budget(); }
    // The bytes of the file last armed for, which size the document's tables.
    std::size_t fileBytes() const { return m_fileBytes; }

    xercesc::MemoryManager* getExceptionMemoryManager() override;
    void* allocate(XMLSize_t size) override;
    void deallocate(void* p) override;

private:
    ParseMemoryTally m_tally;
    std::size_t m_fileBytes = 0;
    std::size_t m_blockLimit = SIZE_MAX;
    bool m_blockRefused = false;
};

} // namespace kvzxml
