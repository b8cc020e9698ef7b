#pragma once

class CConsole;

// Holds the console's LED updates while the host changes several things at
// once. Every guard holds; the last one to end in the process refreshes.
class ConsoleHold {
public:
    explicit ConsoleHold(CConsole* console);
    ConsoleHold(const ConsoleHold&) = delete;
    ~ConsoleHold();
    // Takes the other guard's console; the count is left as it is.
    ConsoleHold& operator=(const ConsoleHold& other);

    static int m_count;

private:
    CConsole* m_console;
};
