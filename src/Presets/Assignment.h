#pragma once

#include "foundation/CEntity.h"
#include "platform/CString.h"

#include <vector>

namespace PresetUtility {

// What assignments.xml holds for one application or preset: its element,
// with the attachments (annotations, pictograms, measurement packages, ...),
// and whether it is shown. Copies share the element.
class Assignment {
public:
    Assignment() = default;
    Assignment(const Assignment& other) = default;
    Assignment& operator=(const Assignment& other) = default;
    // The element only.
    Assignment& operator=(const CEntity& source);
    virtual ~Assignment() = default;

    virtual CString getTag() const = 0;
    virtual CString getName() const = 0;
    virtual CString getLookupName() const = 0;

    // The element, stamped first with the lookup name and the state.
    CEntity& getSource();
    const CEntity& getSource() const;
    bool getState() const { return m_state; }
    void setState(bool state) { m_state = state; }

    // A new element merged from the copies of the file in order: a later
    // copy's attachment replaces one of the same name and moves behind the
    // others; the state is that of the last copy holding the record.
    bool load(const std::vector<CEntity>& lookups);
    // Takes the element (shared) and its state; an empty one is replaced by
    // a new element holding only name and state, and answers false.
    bool load(const CEntity& source);

    // The query that finds this kind of record by name below a root.
    static std::wstring recordQuery(const CString& tag, const std::wstring& name);

protected:
    CEntity newElement() const;

    CEntity m_source;
    bool m_state = false;
};

} // namespace PresetUtility
