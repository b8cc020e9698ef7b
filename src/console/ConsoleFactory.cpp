#include "console/ConsoleFactory.h"

#include <array>

namespace {

constexpr std::array<ConsoleFactory::ConsoleRow, 5> kConsoleRows{{
    {171, true, L"default_amulet"},
    {171, false, L"default_wqz"},
    {192, false, L"default_stelvo"},
    {203, false, L"default_quarro"},
    {256, false, L"default_tellun"},
}};

constexpr int kHighestPanelType = 35;

// Function statics, so that a maker registered while another library's
// statics start finds its table already there.
std::array<ConsoleFactory::ConsoleMaker, kConsoleRows.size()>& consoleMakers()
{
    static std::array<ConsoleFactory::ConsoleMaker, kConsoleRows.size()> makers{};
    return makers;
}

std::array<ConsoleFactory::PanelMaker, kHighestPanelType + 1>& panelMakers()
{
    static std::array<ConsoleFactory::PanelMaker, kHighestPanelType + 1> makers{};
    return makers;
}

bool panelTypeTakesMaker(int panelType)
{
    return panelType >= 1 && panelType <= kHighestPanelType && panelType != 15 && panelType != 33;
}

} // namespace

const ConsoleFactory::ConsoleRow* ConsoleFactory::FindRow(int lcdType, bool noTouchBoard)
{
    // The second LCD panel of the techboard consoles shares the common row.
    if (lcdType == 187) {
        lcdType = 171;
        noTouchBoard = false;
    }
    for (const ConsoleRow& row : kConsoleRows)
        if (row.lcdType == lcdType && (lcdType != 171 || row.noTouchBoard == noTouchBoard))
            return &row;
    return nullptr;
}

ConsoleFactory::ConsoleMaker ConsoleFactory::RegisterConsole(int lcdType, bool noTouchBoard, ConsoleMaker maker)
{
    const ConsoleRow* row = FindRow(lcdType, noTouchBoard);
    if (!row)
        return nullptr;
    ConsoleMaker& slot = consoleMakers()[static_cast<std::size_t>(row - kConsoleRows.data())];
    const ConsoleMaker previous = slot;
    slot = maker;
    return previous;
}

ConsoleFactory::ConsoleMaker ConsoleFactory::ConsoleMakerFor(const ConsoleRow& row)
{
    // Rows come from FindRow only.
    return consoleMakers()[static_cast<std::size_t>(&row - kConsoleRows.data())];
}

ConsoleFactory::PanelMaker ConsoleFactory::RegisterPanel(int panelType, PanelMaker maker)
{
    if (!panelTypeTakesMaker(panelType))
        return nullptr;
    PanelMaker& slot = panelMakers()[static_cast<std::size_t>(panelType)];
    const PanelMaker previous = slot;
    slot = maker;
    return previous;
}

ConsoleFactory::PanelMaker ConsoleFactory::PanelMakerFor(int panelType)
{
    return panelTypeTakesMaker(panelType) ? panelMakers()[static_cast<std::size_t>(panelType)] : nullptr;
}
