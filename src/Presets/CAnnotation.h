#pragma once

#include "platform/CString.h"

class CEntity;

// A text the operator can place on an image, with its spoken form and the
// number stored with it.
class CAnnotation {
public:
    CAnnotation() = default;
    CAnnotation(const CString& name, const CString& voice) : m_name(name), m_voice(voice) {}
    explicit CAnnotation(const CEntity& element);
    CAnnotation(const CAnnotation& other) = default;
    CAnnotation& operator=(const CAnnotation& other) = default;
    virtual ~CAnnotation() = default;

    const CString& getName() const { return m_name; }
    const CString& getVoice() const { return m_voice; }
    int isFromApp() const { return m_fromApp; }
    void setName(const CString& name) { m_name = name; }
    void setVoice(const CString& voice) { m_voice = voice; }
    void setFromApp(int fromApp) { m_fromApp = fromApp; }

    // Names and voices ignoring case, and the same number.
    bool operator==(const CAnnotation& other) const;

    // True when the name read is not empty; an empty element changes nothing.
    bool load(const CEntity& element);
    // Appends an "annotation" element; true when the name is not empty.
    bool save(const CEntity& parent) const;
    void print() const;

private:
    CString m_name;
    CString m_voice;
    int m_fromApp = 0;
};
