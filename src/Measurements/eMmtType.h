#pragma once

// The tool type of a measurement: a plain integer enumeration. Types 1 to 48
// may name tools (the factory knows which); 49 stands for no tool.
enum eMmtType : int {
    MMT_NONE = 0,
    MMT_FIRST_TOOL = 1,
    MMT_LAST_TOOL = 48,
    MMT_UNKNOWN = 49,
};
