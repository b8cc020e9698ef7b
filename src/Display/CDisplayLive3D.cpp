/*
 * Feeds the B images of a motor-swept probe to the host's 3-D viewer. Process first works out
 * where the frame lies in its sweep, and SendSecondaryImages uses that position to hand over the
 * image: in viewer mode 1 by position, otherwise in order of arrival until the volume is full.
 * Cine review drives the same two methods over the frames of one stored volume. Settings that
 * change the volume's shape are sent to an active viewer as a parameter record.
 */
#include "Display/CDisplayLive3D.h"

#include "commonui/utilsOrvena.h"
#include "platform/CThreeDBase.h"
#include "platform/gui/AppMainWindow.h"
#include "sysutil/KvzProbe.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr UINT kViewerMessage = WM_APP + 2;

// Copies bytes, so a double or float can go into the integer array without an aliased write. The
// offset is in bytes, and offset plus size must stay within the record's 112.
template <typename T>
void Put(CDisplayLive3D::ViewerRecord& record, std::size_t offset, T value)
{
    static_assert(sizeof(T) % 4 == 0);
    std::memcpy(reinterpret_cast<unsigned char*>(record.data()) + offset, &value, sizeof value);
}

} // namespace

CDisplayLive3D::CDisplayLive3D()
{
    m_bOnly = true;
}

void CDisplayLive3D::GetVariablesToAssign(std::vector<varAssignments>& assignments)
{
    CDisplayB::GetVariablesToAssign(assignments);
    assignments.push_back(varAssignments{"Frames/Volume", VARTYPE_INTEGER, ACCESS_READ});
    assignments.push_back(varAssignments{"Steps/Frame", VARTYPE_INTEGER, ACCESS_READ});
    assignments.push_back(varAssignments{"ROI Raw Offsets", VARTYPE_RECTANGLE, ACCESS_READ});
}

void CDisplayLive3D::Get3DParams(int& frames, int& steps, double& angle)
{
    frames = m_framesPerVolume;
    steps = m_stepsPerFrame;
    // Frames span one gap fewer than their number: 31 frames of 4 steps at 0.1 degrees per step
    // sweep 30 * 4 * 0.1 = 12 degrees.
    angle = (frames - 1) * steps * SweepPosition::DegreesPerMotorStep(m_probe);
}

void CDisplayLive3D::Process()
{
    const CineBlock::Frame& frame = m_currentFrames[0];
    if (m_framesPerVolume <= 0 || frame.data == nullptr || frame.id < 0)
        return;
    m_sweep.Place(frame.id, m_framesPerVolume);
    // Decided before the base class processes the frame, so it applies to this frame and not the
    // next. Without a viewer it is false.
    m_bOnly = m_3DViewer != nullptr &&
              (m_3DViewer->GetViewerMode() == 1 || m_3DViewer->GetViewerFrameCount() >= m_framesPerVolume);
    CDisplayB::Process();
}

bool CDisplayLive3D::SendSecondaryImages(bool flag)
{
    const int p = m_sweep.current3DFrame;
    const int F = m_framesPerVolume;
    if (m_3DViewer != nullptr && m_3DViewer->IsViewerActive() && p >= 0) {
        int id = 0;
        const unsigned char* image = static_cast<IDisplay*>(this)->GetData(udtBPre, id).image;
        if (m_3DViewer->GetViewerMode() == 1) {
            // The frames at both turning points are left out. With 10 frames, positions 1 to 8 are
            // sent, and the last one of a pass, 8 going forward and 1 going back, is sent with
            // more false.
            if (p >= 1 && p < F - 1) {
                const bool more = m_sweep.sweepForward ? p != F - 2 : p != 1;
                m_3DViewer->AddViewerFrameAt(image, p, m_sweep.volumeIndex, more);
            }
        } else {
            // Counted before the frame is added: at 9 of 10 this frame completes the volume and
            // the message is posted, while at 10 nothing is added or posted, so a full volume is
            // not announced again.
            const int received = m_3DViewer->GetViewerFrameCount();
            if (received <= F - 1)
                m_3DViewer->AddViewerFrame(image);
            if (received == F - 1) {
                if (CWnd* main = AfxGetMainWnd())
                    main->PostMessage(kViewerMessage, kVolumeComplete, 0);
            }
        }
    }
    return CDisplay::SendSecondaryImages(flag);
}

bool CDisplayLive3D::UpdateBuffers()
{
    SweepPosition::Advance(m_cineBlocks, m_framesPerVolume, m_currentFrames[0].id);
    return true;
}

bool CDisplayLive3D::ProcessFrame(int volume, bool, bool setRequested, bool)
{
    if (volume == -1 || m_3DViewer == nullptr || !m_3DViewer->IsViewerReady())
        return false;
    // UpdateDisplay calls with setRequested false, which ends here without refilling the viewer.
    if (!setRequested)
        return true;
    m_3DViewer->StartViewerVolume(true);
    for (int j = 0; j < m_framesPerVolume && !m_cineBlocks.empty(); ++j) {
        CineBlock& block = *m_cineBlocks[0].second;
        {
            // The block is locked only while the frame is picked, not while it is processed.
            // Volume 2 of 10 frames reads frames 20 to 29.
            CriticalSectionLock lock(block.GetCriticalSection());
            block.SetFrame(j + volume * m_framesPerVolume);
            m_currentFrames[0] = block.GetCurrentFrame();
        }
        Process();
        SendSecondaryImages(false);
    }
    if (GetSafeHwnd())
        RedrawWindow();
    return true;
}

void CDisplayLive3D::Draw(CDC* dc)
{
    // Without a viewer there is nothing to leave the drawing to.
    if (m_3DViewer != nullptr && m_3DViewer->GetViewerMode() == 1) {
        if (utilsOrvena::DevMode && !m_3DViewer->IsViewerActive())
            CDisplayB::Draw(dc);
        return;
    }
    CDisplayB::Draw(dc);
}

void CDisplayLive3D::UpdateDisplay(bool force)
{
    CDisplayB::UpdateDisplay(force);
    bool framesChanged = false, stepsChanged = false, offsetsChanged = false;
    m_framesPerVolume = GetIntVariable("Frames/Volume", 0, m_framesPerVolume, &framesChanged, nullptr);
    m_stepsPerFrame = GetIntVariable("Steps/Frame", 0, m_stepsPerFrame, &stepsChanged, nullptr);
    m_roiRawOffsets = GetCRectVariable("ROI Raw Offsets", m_roiRawOffsets, m_roiRawOffsets, &offsetsChanged, nullptr);
    if (IsImageFrozen() && m_cineFrame >= 0)
        ProcessFrame(m_cineFrame, true, false, false);
    if (m_3DViewer != nullptr && m_3DViewer->IsViewerActive() && (framesChanged || stepsChanged || offsetsChanged)) {
        const ViewerRecord record = BuildViewerRecord();
        m_3DViewer->SetViewerParams(record.data());
    }
}

CDisplayLive3D::ViewerRecord CDisplayLive3D::BuildViewerRecord()
{
    ViewerRecord record{};
    if (m_3DViewer != nullptr) {
        // The viewer's present words are the base, so those not written below survive; without
        // them the record starts as zeros.
        if (const int* current = m_3DViewer->GetViewerParams())
            std::memcpy(record.data(), current, sizeof record);
    }
    const CRect roi = Get3dRoi();
    const CRect raw = Get3dRoiRaw();
    int micronsX = 0, micronsY = 0;
    GetMicronsPP(micronsX, micronsY);
    int frames = 0, steps = 0;
    double angle = 0.0;
    Get3DParams(frames, steps, angle);
    int lines = 0, samples = 0;
    GetRawDataDimensions(lines, samples);
    float start = 0.0f, extent = 0.0f;
    GetFrameGeometry(start, extent);
    const int motorRadius = m_probe != nullptr ? m_probe->m_motorRadius : 0;

    Put<std::int32_t>(record, 0, std::abs(roi.Width()));
    Put<std::int32_t>(record, 4, std::abs(roi.Height()));
    Put<std::int32_t>(record, 8, micronsX);
    Put<std::int32_t>(record, 12, micronsY);
    Put<std::int32_t>(record, 16, raw.left);
    Put<std::int32_t>(record, 20, raw.top);
    Put<std::int32_t>(record, 24, raw.right);
    Put<std::int32_t>(record, 28, raw.bottom);
    // Millimetres: a top of 100 pixels at 50 microns is 5, a motor radius of 40000 microns adds
    // 40, and less the fixed 20.09 the result is 24.91.
    Put<double>(record, 32, roi.top * micronsY / 1000.0 + motorRadius / 1000.0 - 20.09);
    Put<double>(record, 40, angle);
    Put<std::int32_t>(record, 48, frames);
    Put<float>(record, 52, static_cast<float>(GetSampleDistance(raw.top, raw.bottom)) / 1000.0f);
    Put<std::int32_t>(record, 56, samples);
    Put<std::int32_t>(record, 64, lines);
    Put<float>(record, 68, extent);
    Put<float>(record, 72, start);
    Put<std::int32_t>(record, 88, m_roiRawOffsets.left);
    Put<std::int32_t>(record, 92, m_roiRawOffsets.right);
    return record;
}
