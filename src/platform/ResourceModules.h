#pragma once

#include <string>

// A resource module: the host program or one of its libraries, each with its
// own resources (strings, dialog templates, pictures). The pictures lie in
// Qt's resource system, the host's at its root, a library's under its name.
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;

namespace platform::resources {

// The host program's module.
HINSTANCE mainModule();
// The module of the library of that name, made on its first registration;
// the same handle every later time. Null for an empty name.
HINSTANCE registerModule(const std::wstring& name);
// Where the module's pictures lie in Qt's resource system: ":/" for the host,
// ":/<name>/" for a library; empty for a handle that names no module.
std::wstring resourceRoot(HINSTANCE module);

// The module's string table: a text by number. setString is false for a
// handle that names no module; loadString is false when the module has no
// string of that number, leaving text alone.
bool setString(HINSTANCE module, unsigned id, const std::wstring& text);
bool loadString(HINSTANCE module, unsigned id, std::wstring& text);

// The module's binary resources by type and number (a "WAVE" sound, for
// one). setData is false for a handle that names no module; loadData is
// false when the module has no such resource, leaving bytes alone.
bool setData(HINSTANCE module, const std::wstring& type, unsigned id, const std::string& bytes);
bool loadData(HINSTANCE module, const std::wstring& type, unsigned id, std::string& bytes);

// The module that the calling thread loads resources from: the host's until
// the thread makes another current. Other threads are not affected.
HINSTANCE currentModule();
// Makes module current on the calling thread (null: the host's) and returns
// the one that was.
HINSTANCE setCurrentModule(HINSTANCE module);

} // namespace platform::resources
