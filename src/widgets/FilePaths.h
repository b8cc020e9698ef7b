#pragma once

#include "platform/CString.h"

// Path texts as the study media code joins and splits them; either
// separator is read, '/' is written.
namespace widgetspath {

// The folder with one separator at its end; empty for an empty folder.
CString withSeparator(const CString& folder);
// The last component: the text after the last separator.
CString fileName(const CString& path);
// The path with the extension of its last component (from its last ".")
// replaced by extension, which starts with its dot; appended when the
// component has none.
CString replaceExtension(const CString& path, const wchar_t* extension);
bool isFile(const CString& path);
bool exists(const CString& path);
// A missing file is not an error; a folder is left alone.
void removeFile(const CString& path);

} // namespace widgetspath
