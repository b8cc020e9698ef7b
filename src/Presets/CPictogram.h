#pragma once

#include "platform/CString.h"

class CEntity;

// A body-mark picture, named by its picture file.
class CPictogram {
public:
    CPictogram() = default;
    CPictogram(const CString& source) : m_source(source) {}
    explicit CPictogram(const CEntity& element);
    CPictogram(const CPictogram& other) = default;
    CPictogram& operator=(const CPictogram& other) = default;
    virtual ~CPictogram() = default;

    CString getName() const { return m_source; }
    // Case matters: the sources are file names.
    bool operator==(const CPictogram& other) const { return m_source == other.m_source; }

    // True when the element exists.
    bool load(const CEntity& element);
    // Appends a "pictogram" element; true when it was made.
    bool save(const CEntity& parent) const;
    void print() const;

private:
    CString m_source;
};
