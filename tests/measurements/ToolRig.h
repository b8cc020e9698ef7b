#pragma once

// The signal templates come before Qt's headers, whose emit macro they
// would otherwise meet.
#include "Measurements/CMeasurement.h"
#include "Measurements/CMeasurementFactory.h"
#include "Measurements/CMeasurementValue.h"
#include "Measurements/CMeasurementsApp.h"
#include "Measurements/CaliperToolClasses.h"

#include "MeasurementScratch.h"
#include "commonui/MouseCapture.h"
#include "foundation/kvzXMLFile.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/CursorPosition.h"
#include "platformgui/QtTestApp.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Drives one real tool the way the measurement overlay does: a tool made by
// the factory from a descriptor with the tool's own items, an offscreen zone
// window of the given client size, its imaging variables and the pointing
// input; every action notes where it put the system pointer, if anywhere.
class ToolRig {
public:
    explicit ToolRig(int type, int width = 400, int height = 400, const std::wstring& id = L"T")
    {
        qtTestApp();
        RegisterCaliperToolClasses();
        m_savedInput = MouseCapture::m_input;
        MouseCapture::m_input = eInputMouse;
        zone.CreateEx(0, nullptr, nullptr, 0, CRect(0, 0, width, height), nullptr, 0);
        m_type = type;
        m_id = id;
        build();
        pixels(100, 100);
    }
    ~ToolRig()
    {
        // Reset drops this tool's own values from the study stack; another
        // rig's tool may still hold its values there.
        if (m_tool)
            m_tool->Reset();
        m_tool.reset();
        MouseCapture::m_input = m_savedInput;
    }
    ToolRig(const ToolRig&) = delete;
    ToolRig& operator=(const ToolRig&) = delete;

    // A fresh tool of the same descriptor, reading the profile anew.
    void build()
    {
        if (m_tool)
            m_tool->Reset();
        CMeasurementDescriptor descriptor(m_id, m_id, static_cast<eMmtType>(m_type), true);
        std::vector<CToolItem> items;
        CMeasurementFactory::GetItems(static_cast<eMmtType>(m_type), items);
        for (CToolItem item : items) {
            if (const auto renamed = itemNames.find(item.getId()); renamed != itemNames.end())
                item.setName(renamed->second);
            descriptor.getItems().push_back(item);
        }
        m_tool.reset(CMeasurementFactory::NewMeasurement(descriptor));
        if (m_tool) {
            m_tool->SetZoneHandle(zone.GetSafeHwnd());
            m_tool->SetVariables(variables);
        }
    }

    CMeasurement& tool() { return *m_tool; }
    template <typename Tool>
    Tool& as()
    {
        return dynamic_cast<Tool&>(*m_tool);
    }

    void pixels(int micronsX, int micronsY)
    {
        variables.SetValue(mvMicronsX, micronsX);
        variables.SetValue(mvMicronsY, micronsY);
        m_tool->SetVariables(variables);
    }
    void variable(tMeasurementVariable id, int value)
    {
        variables.SetValue(id, value);
        m_tool->SetVariables(variables);
    }
    void direct(bool on) { MouseCapture::m_input = on ? eInputTouch : eInputMouse; }

    void move(int x, int y)
    {
        act([&] { m_tool->Move(UPoint(x, y)); });
    }
    void trigger()
    {
        act([&] { m_tool->Trigger(); });
    }
    // The operator's select action: a move to the point, then the trigger.
    void click(int x, int y)
    {
        move(x, y);
        trigger();
    }
    void finish()
    {
        act([&] { m_tool->Finish(); });
    }
    bool goBack()
    {
        bool done = false;
        act([&] { done = m_tool->GoBack(); });
        return done;
    }

    // Where the last action put the system pointer, in zone client pixels.
    std::optional<UPoint> warp() const { return m_warp; }
    int active() const { return m_tool->GetCalMoving(); }
    std::vector<UPoint> calipers() const
    {
        std::vector<UPoint> points;
        for (const CCaliper& caliper : m_tool->GetCalipers())
            points.push_back(caliper.GetPos());
        return points;
    }

    // The tool's result of that name (calculations solved) in the unit.
    std::optional<double> result(const std::wstring& name, CValue::UnitType unit = CValue::UNIT_UM) const
    {
        for (const CMeasurementValue* value : m_tool->GetSubMeasurements()) {
            if (value && value->getToolItem().getName() == name) {
                CValue plain = value->getValueVariant();
                if (unit != CValue::UNIT_NONE && plain.canConvert(unit))
                    plain.convert(unit);
                return plain.getValue();
            }
        }
        return std::nullopt;
    }
    const CValueVariant* variant(const std::wstring& name) const
    {
        for (const CMeasurementValue* value : m_tool->GetSubMeasurements()) {
            if (value && value->getToolItem().getName() == name)
                return &value->getValueVariant();
        }
        return nullptr;
    }

    // Replays what the tool writes as its test case on another rig's tool.
    void replayInto(ToolRig& other) const
    {
        kvzXMLFile document;
        document.newDocument(L"actions", false);
        fillActionList(document.getRootElement());
        for (kvzXMLNode node = document.getRootElement().getFirstChild(); node.isValid(); node = node.getNextElement()) {
            if (node.getName() == L"move")
                other.move(node.getAttributeInt(L"x", 0), node.getAttributeInt(L"y", 0));
            else if (node.getName() == L"trigger")
                other.trigger();
        }
    }
    int actionCount() const
    {
        kvzXMLFile document;
        document.newDocument(L"actions", false);
        fillActionList(document.getRootElement());
        return document.getRootElement().getChildCount();
    }

    MeasurementScratch scratch;
    // Names a package gives the tool's items in place of their ids; build()
    // makes a tool that sees them.
    std::map<std::wstring, std::wstring> itemNames;
    CWnd zone;
    MeasurementVar variables;

private:
    // The framework's own call, reached through the base's protected slot.
    void fillActionList(const kvzXMLNode& node) const
    {
        struct Slot : CMeasurement {
            using CMeasurement::FillActionList;
        };
        ((*m_tool).*(&Slot::FillActionList))(node);
    }

    template <typename Action>
    void act(Action&& action)
    {
        constexpr int kUntouched = -1000000;
        platform::gui::setCursorPos(kUntouched, kUntouched);
        action();
        const POINT cursor = platform::gui::lastCursorPos();
        m_warp.reset();
        if (cursor.x != kUntouched || cursor.y != kUntouched) {
            POINT origin{0, 0};
            zone.ClientToScreen(&origin);
            m_warp = UPoint(cursor.x - origin.x, cursor.y - origin.y);
        }
    }

    int m_type = 0;
    std::wstring m_id;
    std::unique_ptr<CMeasurement> m_tool;
    InputType m_savedInput = eInputMouse;
    std::optional<UPoint> m_warp;
};
