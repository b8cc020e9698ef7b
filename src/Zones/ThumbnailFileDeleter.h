#pragma once

#include <filesystem>

// Deletes a file of the thumbnail strip with the files that belong to it:
// its side file (the path with ".xml" appended), the DICOM copy (base +
// ".dcm") and, for raw data and volumes, the folder base with its contents,
// base being the path up to its last ".". Only regular files and folders
// directly in the study folder are touched; a symbolic link is never
// followed nor removed, and a path outside the folder deletes nothing.
class ThumbnailFileDeleter {
public:
    // True when the file itself is gone afterwards.
    static bool Delete(const std::filesystem::path& studyFolder, const std::filesystem::path& file);
};
