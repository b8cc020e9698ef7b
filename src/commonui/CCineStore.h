#pragma once

#include "platform/CString.h"
#include "sysutil/uFileHeader.h"
#include "utility/uData.h"

#include <cstdint>
#include <cstdio>

// Writes frames of one data type into a raw cine file: the 76-byte frame
// file header, then the blocks as they were added. The frame count in the
// header is patched when storing ends, so the frame reader can load the file.
class CCineStore {
public:
    using CompleteCallback = void (*)(const wchar_t* path, void* userData);

    CCineStore();
    // A copy takes the header, path and callback but never the open stream:
    // the file is closed exactly once, by the object that opened it.
    CCineStore(const CCineStore& other);
    CCineStore& operator=(const CCineStore& other);
    // Ends an open store as EndStorage does, so an abandoned file still gets
    // its count and its callback.
    virtual ~CCineStore();

    // a2 and a3 land swapped in the header (offsets 60 and 56). A store still
    // open is ended first.
    bool InitStorage(const CString& path, uData type, const uDataDesc& desc, int32_t a1, int32_t a2, int32_t a3,
                     int32_t a4, int32_t a5, int32_t a6);
    bool AddFrame(const void* data, int32_t bytes);
    // The count becomes the length of the last block.
    bool AddECGData(const void* data, int32_t bytes);
    // width × height bytes per slice; the count becomes the slice count.
    bool AddVolumeData(const void* data, int32_t slices);
    virtual bool EndStorage();

    CString GetFilePath() const { return m_path; }
    // A null function turns the callback off.
    void SetCompleteCallback(CompleteCallback callback, void* userData);

protected:
    void NotifyComplete() const;

    uFileHeader m_header;
    CString m_path;

private:
    bool writeBlock(const void* data, uint64_t bytes);
    bool endRawStorage();

    std::FILE* m_file = nullptr;
    CompleteCallback m_callback = nullptr;
    void* m_userData = nullptr;
};
