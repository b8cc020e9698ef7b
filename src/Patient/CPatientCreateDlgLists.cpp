#include "Patient/CPatientCreateDlg.h"

#include "Patient/Patient.h"
#include "foundation/CEntity.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "platform/FileName.h"
#include "sysutil/kvzPath.h"

#include <filesystem>
#include <system_error>

namespace {

// Values are read into buffers of these sizes; longer ones are cut.
constexpr std::size_t kListValueRoom = 100;
constexpr std::size_t kOperatorValueRoom = 200;
constexpr std::size_t kOperatorTypeRoom = 20;

std::wstring examInfoListsFile()
{
    return Patient::GetPatientPath() + L"examinfo_lists.xml";
}

std::wstring bounded(const kvzXMLNode& node, const wchar_t* name, std::size_t room)
{
    return node.getAttribute(name, L"").substr(0, room);
}

CComboBox* comboOf(CWnd* dialog, UINT id)
{
    return dynamic_cast<CComboBox*>(dialog->GetDlgItem(static_cast<int>(id)));
}

// The "item" child whose "value" is the text, made when missing.
kvzXMLNode itemOf(kvzXMLNode& list, const std::wstring& value, bool& made)
{
    for (kvzXMLNode item = list.getFirstChild(); item.isValid(); ++item)
        if (item.getName() == L"item" && item.getAttribute(L"value", L"") == value) {
            made = false;
            return item;
        }
    made = true;
    return list.createElement(L"item", nullptr);
}

} // namespace

void CPatientCreateDlg::BuildFieldControls()
{
    m_fieldControls = {{L"last_name", kLastName},
                       {L"first_name", kFirstName},
                       {L"middle_name", kMiddleName},
                       {L"dob", kDob},
                       {L"age", kYears},
                       {L"sex", kSex},
                       {L"accession_#", kAccession},
                       {L"insurance_#", kInsurance},
                       {L"diagnosing_physician", kAttending},
                       {L"referring_physician", kReferring},
                       {L"operator_id", kOperator},
                       {L"indication", kIndication},
                       {L"custom1", kCustom1},
                       {L"custom2", kCustom2},
                       {L"custom3", kCustom3},
                       {L"custom4", kCustom4}};
}

void CPatientCreateDlg::FillExamInfoList(const kvzXMLNode& root, const wchar_t* name, UINT id)
{
    CComboBox* box = comboOf(this, id);
    const kvzXMLNode list = root.getChildByName(name, false);
    if (!box || !list.isValid())
        return;
    for (kvzXMLNode item = list.getFirstChild(); item.isValid(); ++item)
        if (const std::wstring value = bounded(item, L"value", kListValueRoom); !value.empty())
            box->AddString(value.c_str());
}

void CPatientCreateDlg::LoadExamInfoLists()
{
    kvzXMLFile file;
    if (file.open(examInfoListsFile(), true)) {
        if (const kvzXMLNode root = file.getRootElement(); root.isValid()) {
            FillExamInfoList(root, L"diagnosing_physician", kAttending);
            FillExamInfoList(root, L"referring_physician", kReferring);
            for (kvzXMLNode item = root.getChildByName(L"operator_id", false).getFirstChild(); item.isValid();
                 ++item) {
                const std::wstring value = bounded(item, L"value", kOperatorValueRoom);
                m_operator.AddString(value.c_str());
                m_operatorTypes.emplace(value, bounded(item, L"type", kOperatorTypeRoom));
            }
            FillExamInfoList(root, L"indication", kIndication);
            FillExamInfoList(root, L"custom1", kCustom1);
            FillExamInfoList(root, L"custom2", kCustom2);
            FillExamInfoList(root, L"custom3", kCustom3);
            FillExamInfoList(root, L"custom4", kCustom4);
            for (kvzXMLNode child = root.getFirstChild(); child.isValid(); ++child) {
                const auto control = m_fieldControls.find(child.getName());
                if (child.getAttributeInt(L"mandatory", 0) != 0 && control != m_fieldControls.end())
                    m_requiredControls.push_back(control->second);
            }
        }
        file.close();
    }
    const std::wstring operators = kvzPath::getPath(kvzPath::UserSettings, L"operators.xml");
    std::error_code error;
    if (!std::filesystem::exists(platform::toPath(operators), error))
        return;
    const CEntity operatorsList(operators.c_str(), 0);
    if (!operatorsList.IsValid())
        return;
    for (CEntity entry = operatorsList.GetFirstChildEntity(); entry.IsValid(); entry.GetNextSiblingEntity())
        m_operator.AddString(entry.GetAttribute(L"id", L"").c_str());
}

void CPatientCreateDlg::SaveExamInfoList(kvzXMLNode& root, const wchar_t* name, UINT id)
{
    CComboBox* box = comboOf(this, id);
    if (!box)
        return;
    const std::wstring text = box->GetWindowText();
    if (!text.empty() && FindExact(*box, text) < 0)
        box->AddString(text.c_str());
    kvzXMLNode list = root.getChildByName(name, true);
    for (int i = 0; i < box->GetCount(); ++i) {
        const std::wstring entry = box->GetLBText(i);
        bool made = false;
        kvzXMLNode item = itemOf(list, entry, made);
        if (made)
            item.setAttribute(L"value", entry.c_str());
    }
}

void CPatientCreateDlg::SaveExamInfoLists()
{
    const std::wstring path = examInfoListsFile();
    kvzXMLFile file;
    if (!file.open(path, false) && !file.newDocument(L"examinfo_lists", false))
        return;
    kvzXMLNode root = file.getRootElement();
    if (!root.isValid())
        return;
    SaveExamInfoList(root, L"diagnosing_physician", kAttending);
    SaveExamInfoList(root, L"referring_physician", kReferring);
    kvzXMLNode operators = root.getChildByName(L"operator_id", true);
    const std::wstring typed = m_operator.GetWindowText();
    if (!typed.empty() && FindExact(m_operator, typed) < 0)
        m_operatorTypes.emplace(typed, L"");
    for (const auto& [value, type] : m_operatorTypes) {
        bool made = false;
        kvzXMLNode item = itemOf(operators, value, made);
        item.setAttribute(L"value", value.c_str());
        item.setAttribute(L"type", type.c_str());
    }
    SaveExamInfoList(root, L"indication", kIndication);
    SaveExamInfoList(root, L"custom1", kCustom1);
    SaveExamInfoList(root, L"custom2", kCustom2);
    SaveExamInfoList(root, L"custom3", kCustom3);
    SaveExamInfoList(root, L"custom4", kCustom4);
    file.save(path.c_str());
}
