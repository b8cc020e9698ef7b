#pragma once

#include <cstdint>

// The enumerations that describe a variable. Each is held in 32 bits so that
// the value -1, which a name lookup gives for an unknown name, is a valid
// value of the type.

enum EVariableType : std::int32_t {
    VARTYPE_INTEGER = 0,
    VARTYPE_FLOAT = 1,
    VARTYPE_STRING = 2,
    VARTYPE_GAINCURVE = 3,
    VARTYPE_RECTANGLE = 4,
    VARTYPE_CURVE = 5,
    VARTYPE_COLOR = 6,
    VARTYPE_BOOLEAN = 7,
    VARTYPE_ARRAY = 8,
    VARTYPE_POINT = 9,
    VARTYPE_SCANCONVERT = 10,
    VARTYPE_END = 11,
};

// When a variable may be written or read.
enum EPermissions : std::int32_t {
    PERMISSION_ALWAYS = 0,
    PERMISSION_NEVER = 1,
    PERMISSION_NOT_ON_USER = 2,
    PERMISSION_ONLY_ON_USER = 3,
    PERMISSION_END = 4,
};

// The store a variable belongs to.
enum ESource : std::int32_t {
    SOURCE_SYSTEM = 0,
    SOURCE_IMAGING = 1,
    SOURCE_PATIENT = 2,
    SOURCE_GUI = 3,
    SOURCE_MAP = 4,
    SOURCE_END = 5,
};

// How a variable client uses a variable.
enum EVarAccess : std::int32_t {
    ACCESS_READ = 0,
    ACCESS_WRITE = 1,
    ACCESS_END = 2,
};

enum PresetType : std::int32_t {
    PRESET_FACTORY = 0,
    PRESET_RESEARCH = 1,
    PRESET_USER = 2,
};

// One variable a client reads or writes. The name is not copied: it must
// outlive the list (a string literal in practice).
struct varAssignments {
    const char* name;
    EVariableType type;
    EVarAccess access;
};
