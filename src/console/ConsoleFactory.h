#pragma once

class CConsole;
class CTouchPanel;

// Where the console singleton finds the classes it builds. Each console type
// registers the maker of its row of the console-type table, each page class
// the maker of its panel type; a row or type without a maker is one the
// console does not know.
class ConsoleFactory {
public:
    using ConsoleMaker = CConsole* (*)();
    // A new page without a window; the caller owns it.
    using PanelMaker = CTouchPanel* (*)();

    // One row of the console-type table.
    struct ConsoleRow {
        int lcdType;
        bool noTouchBoard;
        const wchar_t* layoutFolder;
    };

    ConsoleFactory() = delete;

    // The row an LCD type selects; null for a type the table lacks. The
    // no-touch-board mark matters for LCD type 171 only.
    static const ConsoleRow* FindRow(int lcdType, bool noTouchBoard);

    // Sets the maker of a row (null removes it) and returns the one it
    // replaces; a type the table lacks takes no maker.
    static ConsoleMaker RegisterConsole(int lcdType, bool noTouchBoard, ConsoleMaker maker);
    static ConsoleMaker ConsoleMakerFor(const ConsoleRow& row);

    // Panel types 1 to 35 but 15 and 33 take a maker; the same rules.
    static PanelMaker RegisterPanel(int panelType, PanelMaker maker);
    static PanelMaker PanelMakerFor(int panelType);
};

// The maker of a page class, for its registration below.
template <typename Page>
CTouchPanel* MakeTouchPage()
{
    return new Page;
}

// Registers a page class's maker while the library loads: one static object
// per class.
struct TouchPanelRegistration {
    TouchPanelRegistration(int panelType, ConsoleFactory::PanelMaker maker)
    {
        ConsoleFactory::RegisterPanel(panelType, maker);
    }
};
