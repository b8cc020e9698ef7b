#include "studyreview/CPatientInfoWnd.h"

#include "Patient/PatientReview.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "foundation/CEntity.h"
#include "platform/FileName.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CPaintDC.h"
#include "studyreview/ReviewDates.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

constexpr unsigned long kPatientInfoDefaultColour = 0x00280000;
constexpr COLORREF kPatientInfoTextColour = 0xF0F0F0;

// One coordinate of a per-mille rectangle: the integer part of the share.
int patientInfoShare(int perMille, int extent)
{
    return static_cast<int>(perMille / 1000.0 * extent);
}

CRect patientInfoRect(int left, int top, int right, int bottom, int width, int height)
{
    return CRect(patientInfoShare(left, width), patientInfoShare(top, height), patientInfoShare(right, width),
                 patientInfoShare(bottom, height));
}

} // namespace

CPatientInfoWnd::CPatientInfoWnd()
{
    std::fill(std::begin(m_colors), std::end(m_colors), kPatientInfoDefaultColour);
}

void CPatientInfoWnd::SetColors(const unsigned long colors[4])
{
    std::copy(colors, colors + 4, m_colors);
}

CString CPatientInfoWnd::RecordPath(const CString& folder)
{
    CString path = folder;
    if (path.IsEmpty() || (path.Right(1) != L"/" && path.Right(1) != L"\\"))
        path += L"/";
    return path + L"patient.xml";
}

CString CPatientInfoWnd::GetPatientName(CString folder)
{
    const CString path = RecordPath(folder);
    std::error_code error;
    if (!std::filesystem::is_regular_file(platform::toPath(path.str()), error))
        return CString();
    const CEntity record(path, L"patient", false);
    const CString name(record.GetValueString(L"Name"));
    return name.IsEmpty() ? CString(record.GetValueString(L"MasterID")) : name;
}

void CPatientInfoWnd::LoadPatient(CString folder)
{
    // A missing or unreadable record gives an empty document in memory; it is never saved.
    const CEntity record(RecordPath(folder), L"patient", false);
    const std::wstring name = record.GetValueString(L"Name");
    const std::wstring id = record.GetValueString(L"MasterID");
    const COleDateTime birth = record.GetValueDateTime(L"DOB");
    m_nameText = name.empty() ? CString() : GetStr("studyreview.patientnamefld", name);
    m_idText = id.empty() ? CString() : GetStr("studyreview.patientidfld", id);
    m_dobText = birth.GetStatus() != COleDateTime::valid
                    ? CString()
                    : GetStr("studyreview.patientdobfld", studyreview::FormatDateOnly(birth).str());
    Invalidate();
}

int CPatientInfoWnd::OnCreate()
{
    if (CWnd::OnCreate() == -1)
        return -1;
    CRect client;
    GetClientRect(&client);
    const int width = client.Width();
    const int height = client.Height();
    m_nameRect = patientInfoRect(10, 0, 400, 330, width, height);
    m_dobRect = patientInfoRect(10, 340, 400, 660, width, height);
    m_idRect = patientInfoRect(10, 670, 400, 990, width, height);
    return 0;
}

void CPatientInfoWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    utilsOrvena::DrawDoubleGradient(&dc, client, m_colors[0], m_colors[1], m_colors[2], m_colors[3]);
    CFont font;
    font.CreatePointFont(120, L"Arial Bold");
    CFont* previous = dc.SelectObject(&font);
    dc.SetTextColor(kPatientInfoTextColour);
    dc.SetBkMode(TRANSPARENT);
    constexpr UINT format = DT_SINGLELINE | DT_VCENTER;
    dc.DrawText(m_nameText.str(), m_nameRect, format);
    dc.DrawText(m_idText.str(), m_idRect, format);
    dc.DrawText(m_dobText.str(), m_dobRect, format);
    dc.SelectObject(previous);
}

LRESULT CPatientInfoWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == kCloseButtonId) {
        ReviewCurrentPatient();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
