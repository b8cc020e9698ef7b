#pragma once

#include "seqbuild/FocusTable.h"
#include "seqbuild/SeqRLPrms.h"
#include "seqbuild/ShootTable.h"

#include <string>
#include <vector>

// Spreadsheet workbooks (the XML spreadsheet format of Office 2003) of the
// sequencer's tables, for inspection. Each writes one file, lines ended by
// carriage return and line feed; a file that cannot be created is skipped.
namespace TableWorkbooks {

void writeFocusWorkbook(const std::string& path, const std::vector<FocusTable::FocusItem>& foci);
// The result of closing the file; 0 when it cannot be created.
int writeShootWorkbook(const std::string& path, const std::vector<ShootTable::ShootItem>& shoots);
void writeSequenceWorkbook(const std::string& path, std::vector<SeqRLPrms> raylines);

// A mask of 0/1 bytes as "%.8X " words, the first byte of each 32 in the
// most significant bit.
std::string maskText(const uint8_t* mask, size_t bytes);

} // namespace TableWorkbooks
