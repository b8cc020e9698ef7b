/*
 * Declares the in-memory form of a measurement tool, which is built from single values, an XML
 * node or a record and can be loaded again in place. One private template reads both sources, and
 * helpers split the numbering and type texts into fields. The current type sits beside the list of
 * methods, and a static map carries a chosen type over to other instances with the same id. The
 * package pointer is set from outside and never deleted here.
 */
#pragma once

#include "Measurements/CToolItem.h"
#include "Measurements/eMmtType.h"
#include "imgchain/EDisplayType.h"
#include "platform/CString.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class CEntity;
class CPackage;
class kvzXMLNode;

// One measurement tool as a package offers it: id, name, the tool type and
// the other types ("methods") the operator may switch to, its result items,
// the displays it works on and the flags that steer numbering and automatic
// selection. Copies never carry the index of a live instance.
class CMeasurementDescriptor {
public:
    // The underlying type is fixed to int, so a number read from a file can be cast to this enum
    // even if it has no named value.
    enum tAutoSelectMethod : int { autoSelectNone = 0 };

    // With all arguments defaulted this is also the default constructor, which the two loading
    // constructors run first.
    CMeasurementDescriptor(const std::wstring& id = L"", const std::wstring& name = L"", eMmtType type = MMT_UNKNOWN,
                           bool fetus = false);
    explicit CMeasurementDescriptor(const kvzXMLNode& node);
    explicit CMeasurementDescriptor(const CEntity& entity);
    CMeasurementDescriptor(const CMeasurementDescriptor& other);
    CMeasurementDescriptor& operator=(const CMeasurementDescriptor& other);
    virtual ~CMeasurementDescriptor() = default;

    // Re-reads in place, so pointers handed out before stay valid.
    void Load(const kvzXMLNode& node);
    void Load(const CEntity& entity);

    // skipNames limits the check to the type range; otherwise name and id must both be filled.
    bool isValid(bool skipNames) const;
    bool isVisible() const;
    // Replaces the contents of displays rather than adding to them.
    void getDisplays(std::set<EDisplayType>& displays, bool currentTypeOnly) const;
    // One common display is enough; an empty set gives false.
    bool supportsDisplay(const std::set<EDisplayType>& displays, bool currentTypeOnly) const;
    bool supportsDisplay(EDisplayType display, bool currentTypeOnly) const;
    int getAutoNum() const;
    int getAutoTraceIndex() const;
    CString toString() const;

    // With remember set, the type is also stored under this tool's id, where setToUserSelectedType
    // finds it.
    void setType(eMmtType type, bool remember);
    void setToUserSelectedType();
    // True when a fitting method was found, even if it is the one already in use; false if the
    // list is empty or none fits.
    bool cycleTypes(const std::set<EDisplayType>& displays, bool backwards);
    void setIndex(const std::wstring& index);
    bool merge(const CMeasurementDescriptor* other);
    bool merge(const CMeasurementDescriptor& other);

    const std::wstring& getId() const { return m_id; }
    const std::wstring& getName() const { return m_name; }
    void setName(const std::wstring& name) { m_name = name; }
    const std::wstring& getIndex() const { return m_index; }
    const std::wstring& getDesc() const { return m_description; }
    const std::wstring& getCommonTitle() const { return m_commonTitle; }
    eMmtType getType() const { return m_type; }
    bool supportsFetus() const { return m_fetus; }
    bool supportsObTable() const { return m_obTable; }
    tAutoSelectMethod autoSelectMethod() const { return m_autoSelect; }
    void setAutoSelectMethod(tAutoSelectMethod method) { m_autoSelect = method; }
    bool getShowHeading() const { return m_showHeading; }
    bool getNewRow() const { return m_newRow; }
    bool getNumberItems() const { return m_numberItems; }
    const std::wstring& getSeparationChar() const { return m_separationChar; }
    CPackage* getParentPkg() const { return m_parentPkg; }
    void setParentPkg(CPackage* package) { m_parentPkg = package; }
    const std::vector<CToolItem>& getItems() const { return m_items; }
    std::vector<CToolItem>& getItems() { return m_items; }
    const std::wstring& getParam() const { return m_param; }
    // The order is not fixed: cycleTypes rotates it.
    const std::vector<unsigned int>& getSubTypes() const { return m_methods; }
    int getTypeSize() const { return static_cast<int>(m_methods.size()); }
    bool supportsAutoTrace() const { return m_autoFollicleTrace; }
    bool supportsAutoFollicleTrace() const { return m_autoFollicleTrace; }
    bool isVisibleInReport() const { return m_visibleInReport; }

private:
    // What read assumes when an attribute is missing, as this differs between files and records.
    struct ReadDefaults {
        bool keepCommonTitle;
        int flagsDefault;
    };
    template <typename Element>
    void read(const Element& element, const ReadDefaults& defaults);
    void readAutoNum(const std::wstring& text);
    void readMethods(const std::wstring& text);
    void copyFrom(const CMeasurementDescriptor& other);
    void remember() const;

    std::wstring m_id;
    std::wstring m_name;
    // Written by setIndex alone; neither loading nor copying touches it.
    std::wstring m_index;
    std::wstring m_description;
    std::wstring m_commonTitle;
    // This and m_fetus have no initializer, so each constructor must set them.
    eMmtType m_type;
    bool m_fetus;
    bool m_obTable = false;
    tAutoSelectMethod m_autoSelect = autoSelectNone;
    // -1 means no fixed number; getAutoNum ignores this field while m_autoNumName is filled.
    int m_autoNum = -1;
    bool m_showHeading = false;
    bool m_visible = true;
    bool m_visibleInReport = true;
    bool m_newRow = false;
    bool m_numberItems = false;
    std::wstring m_separationChar;
    CString m_autoNumName;
    CPackage* m_parentPkg = nullptr;
    std::vector<CToolItem> m_items;
    // "-1" stands for no restriction; otherwise display numbers each closed by a comma, such as
    // "2,5,".
    std::wstring m_modeMask = L"-1";
    std::wstring m_param;
    std::vector<unsigned int> m_methods;
    bool m_autoFollicleTrace = false;

    // The method the operator last chose, per tool id, for the whole process
    // and every package holding a tool of that id.
    static std::map<std::wstring, int> m_methodMap;
};
