#pragma once

#include "platform/CString.h"

// What an item of a study's image collection is, told by its path alone,
// without regard to case.
enum class ImageItemKind { Image, Video, Volume, Raw, Report };

// ".rpt.xml" at the end: a report; else by the text after the last ".":
// "avi", "mpg" and "mkv" videos, "vol" volumes, "raw" raw data.
ImageItemKind imageItemKind(const CString& path);
// The text after the last "." of the path's last 8 characters, lower-cased;
// empty when they hold no ".".
CString imageItemExtension(const CString& path);
// A volume's or raw-data set's folder: the path without its last "." and
// what follows it.
CString imageItemDataFolder(const CString& path);
