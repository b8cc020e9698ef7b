#include "lumbo/CDisplay.h"

#include "foundation/CriticalSectionLock.h"
#include "imgchain/GammaMap.h"
#include "imgchain/prmsFilterB.h"
#include "imgchain/prmsMapB.h"
#include "lumbo/ExportGuard.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/kvzMutexHandleLock.h"
#include "variables/CAssignedVariableCollection.h"
#include "variables/CVariable.h"

#include <algorithm>
#include <array>
#include <limits>

namespace lumbo {

namespace {

constexpr std::size_t kMaxBlocks = 2;

using Asr = prmsFilterB;
constexpr IntParam<Asr> kAsrParams[] = {
    {"ASR Smooth Level", 0, LUMBO_FIELD(Asr, m_asrSmoothLevel)},
    {"ASR Line Strength", 0, LUMBO_FIELD(Asr, m_asrLineStrength)},
    {"ASR Weight", 0, LUMBO_FIELD(Asr, m_asrWeight)},
    {"ASR Contrast", 0, LUMBO_FIELD(Asr, m_asrContrast)},
    {"ASR LP Cut", 0, LUMBO_FIELD(Asr, m_asrLpCut)},
    {"New ASR Flag", 0, LUMBO_FIELD(Asr, m_newAsrFlag)},
    {"New ASR Weight Value", 0, LUMBO_FIELD(Asr, m_newAsrWeight)},
    {"New ASR Full Norm", 0, LUMBO_FIELD(Asr, m_newAsrFullNorm)},
    {"New ASR Tensor Sigma", 3, LUMBO_FIELD(Asr, m_newAsrTensorSigma)},
    {"New ASR Sigma m p", 0, LUMBO_FIELD(Asr, m_newAsrSigmaMP)},
    {"New ASR Sigma m m", 0, LUMBO_FIELD(Asr, m_newAsrSigmaMM)},
    {"New ASR LPC Cut Off", 0, LUMBO_FIELD(Asr, m_newAsrLpcCutOff)},
    {"New ASR LPF Cut Off", 0, LUMBO_FIELD(Asr, m_newAsrLpfCutOff)},
    {"New ASR Tensor Size", 7, LUMBO_FIELD(Asr, m_newAsrTensorSize)},
    {"New ASR Index", 1, LUMBO_FIELD(Asr, m_newAsrIndex)},
    {"New ASR Dec X", 1, LUMBO_FIELD(Asr, m_newAsrDecX)},
    {"New ASR Dec Y", 1, LUMBO_FIELD(Asr, m_newAsrDecY)},
    {"Seed Detect Flag", 0, LUMBO_FIELD(Asr, m_seedDetectFlag)},
    {"Seed Detect Threshold", 0, LUMBO_FIELD(Asr, m_seedDetectThreshold)},
    {"Seed Brightness Threshold", 0, LUMBO_FIELD(Asr, m_seedBrightnessThreshold)},
    {"Seed Initial Threshold", 0, LUMBO_FIELD(Asr, m_seedInitialThreshold)},
    {"Seed Background Threshold", 0, LUMBO_FIELD(Asr, m_seedBackgroundThreshold)},
    {"Seed Slope", 0, LUMBO_FIELD(Asr, m_seedSlope)},
    {"Seed A Value", 0, LUMBO_FIELD(Asr, m_seedAValue)},
};

} // namespace

CDisplay::CDisplay() : m_frames{EmptyFrame(), EmptyFrame()}, m_mutex(kvzMutex::mtx_create()) {}

CDisplay::~CDisplay()
{
    kvzMutex::mtx_close(m_mutex);
}

bool CDisplay::SetDimensions(int, int)
{
    UpdateParams();
    Recalculate();
    return true;
}

bool CDisplay::GetImage(std::uint32_t** buffer)
{
    if (buffer && *buffer)
        *reinterpret_cast<std::uint8_t*>(*buffer) = 0;
    return false;
}

bool CDisplay::GetGreyImage(std::uint8_t**)
{
    return false;
}

bool CDisplay::Initialize(const DisplayInfo& info, const KvzProbe* probe, CAssignedVariableCollection* variables)
{
    m_info = info;
    m_probe = probe;
    m_variables = variables;
    m_frames[0] = m_frames[1] = EmptyFrame();
    return true;
}

bool CDisplay::IsTimeStrip()
{
    return false;
}

void CDisplay::GetPixelCoordinates(int, int, int*, int*, bool, int) {}

bool CDisplay::GetUltrasoundCoordinates(int, int, int*, int*, bool, int)
{
    return false;
}

bool CDisplay::GetROI(int[4], int[4])
{
    return false;
}

bool CDisplay::GetHorizontalArcRect(URect*, bool, bool, int)
{
    return false;
}

bool CDisplay::GetDepthRows(int, int, double&, double&)
{
    return false;
}

void CDisplay::FollowDepthRows(CDisplay&) {}

void CDisplay::GetMicronsPerPixel(int* x, int* y)
{
    *x = 0;
    *y = 0;
}

int CDisplay::GetPersistenceFrames()
{
    return 0;
}

void CDisplay::AddCineBlock(CineBlock* block)
{
    m_cineBlocks.push_back(block);
}

void CDisplay::ClearCineBlocks()
{
    m_cineBlocks.clear();
    m_frames[0] = m_frames[1] = EmptyFrame();
    // New blocks begin with the first pass of a new run.
    m_framesIntoPass = 0;
}

bool CDisplay::FetchFrames()
{
    bool fetched = false;
    const std::size_t blocks = std::min(m_cineBlocks.size(), kMaxBlocks);
    for (std::size_t i = 0; i < blocks; ++i) {
        CineBlock* block = m_cineBlocks[i];
        fetched = false;
        m_frames[i] = EmptyFrame();
        if (!block)
            continue;
        CriticalSectionLock lock(block->GetCriticalSection());
        m_frameCounts[i] = block->GetNumValidFrames();
        if (m_frameCounts[i] <= 0)
            continue;
        const CineBlock::Frame current = block->GetCurrentFrame();
        if (HasData(current)) {
            m_frames[i] = current;
            fetched = true;
        }
        if (i == 0)
            TakeCounters(*block);
    }
    return fetched;
}

bool CDisplay::ProcessNext()
{
    if (m_cineBlocks.empty() || !FetchFrames())
        return false;
    Process();
    AdvanceFrames();
    return true;
}

bool CDisplay::AdvanceFrames()
{
    const std::size_t blocks = std::min(m_cineBlocks.size(), kMaxBlocks);
    for (std::size_t i = 0; i < blocks; ++i) {
        CineBlock* block = m_cineBlocks[i];
        if (!block)
            continue;
        CriticalSectionLock lock(block->GetCriticalSection());
        if (block->GetNumValidFrames() > 0) {
            const int stepped = block->Increment(m_frameCounts[i]);
            // One of them was processed; a display that processes its whole
            // batch has counted it down to that one. The others count at
            // once, and the gap to the next frame shown counts only the rest.
            if (i == 0 && stepped > 1) {
                m_droppedFrames += stepped - 1;
                m_shownGap.Pass(stepped - 1, block->GetLastFrameId());
            }
        }
    }
    return true;
}

bool CDisplay::ProcessCineFrame(int frame)
{
    const int history = GetPersistenceFrames();
    const std::size_t blocks = std::min(m_cineBlocks.size(), kMaxBlocks);
    // Moves every block by step (when not 0) and takes its current frames.
    const auto refresh = [&](int step) {
        for (std::size_t i = 0; i < blocks; ++i) {
            CineBlock* block = m_cineBlocks[i];
            if (!block)
                continue;
            CriticalSectionLock lock(block->GetCriticalSection());
            if (step > 0)
                block->Increment(step);
            m_frames[i] = block->GetCurrentFrame();
        }
    };
    // The rings of a display's blocks need not hold the same passes: when
    // imaging froze, one may have taken a pass the next has not, or given
    // up its oldest frame a pass sooner. A block counting its frames a pass
    // as the first does is set at the frame of the first one's pass, by its
    // hardware counter; the frame is refused where it holds none.
    bool first = true, paired = true;
    short pass = 0;
    unsigned perPass = 0;
    for (std::size_t i = 0; i < blocks; ++i) {
        CineBlock* block = m_cineBlocks[i];
        if (!block)
            continue;
        CriticalSectionLock lock(block->GetCriticalSection());
        if (first) {
            if (frame != -1)
                block->SetFrame(frame);
            first = false;
            paired = HasData(block->GetCurrentFrame());
            pass = block->GetCurrentFrameHWID();
            perPass = block->GetFramesPerSequence();
        } else if (paired && block->GetFramesPerSequence() == perPass) {
            int at = block->GetFrameCount() - 1;
            for (; at >= 0; --at) {
                block->SetFrame(at);
                if (block->GetCurrentFrameHWID() == pass)
                    break;
            }
            if (at < 0)
                return false;
        } else if (frame != -1) {
            block->SetFrame(frame);
        }
        if (history != 0)
            block->Decrement(history);
    }
    refresh(0);
    if (history == 0)
        return Process();
    if (history < 0)
        return true;
    for (int k = 0; k <= history; ++k) {
        Process();
        if (k < history)
            refresh(1);
    }
    return true;
}

int CDisplay::GetDisplayFrameCount()
{
    if (m_cineBlocks.empty() || !m_cineBlocks.front())
        return 0;
    CineBlock* block = m_cineBlocks.front();
    CriticalSectionLock lock(block->GetCriticalSection());
    return block->GetFrameCount() - 1;
}

bool CDisplay::StandsAtFrame()
{
    if (m_cineBlocks.empty() || !m_cineBlocks.front())
        return false;
    CineBlock* block = m_cineBlocks.front();
    CriticalSectionLock lock(block->GetCriticalSection());
    return HasData(block->GetCurrentFrame());
}

int CDisplay::GetDimensions(int* width, int* height)
{
    *width = m_width;
    *height = m_height;
    return m_width * m_height;
}

void CDisplay::SetCallback(Callback callback, void* userData)
{
    kvzMutexHandleLock lock(m_mutex);
    m_callback = callback;
    m_callbackUserData = userData;
}

std::pair<CDisplay::Callback, void*> CDisplay::GetCallback()
{
    kvzMutexHandleLock lock(m_mutex);
    return {m_callback, m_callbackUserData};
}

int CDisplay::CountLostBefore(int counter, int lastCounter, int most)
{
    const int lost = m_shownGap.Before(counter, lastCounter, most);
    if (lost > 0)
        m_droppedFrames += lost;
    return lost;
}

void CDisplay::CountLostBeforeTaken()
{
    CountLostBefore(m_takenCounter, m_lastCounter, std::numeric_limits<int>::max());
}

void CDisplay::TakeCurrentFrame(CineBlock& block)
{
    m_frames[0] = block.GetCurrentFrame();
    TakeCounters(block);
}

void CDisplay::TakeCounters(const CineBlock& block)
{
    m_takenCounter = block.GetCurrentFrameHWID();
    m_lastCounter = block.GetLastFrameId();
}

namespace {

// What the calling thread is telling: the telling lock it holds, and the
// displays whose callbacks it is in. A display callback may process a cine
// image (lumboProcessCineImage), of its own display or another, on the
// very thread that tells it: that image is told within it, under the lock
// the thread already holds.
thread_local const std::mutex* tellingHeld = nullptr;
thread_local std::vector<const CDisplay*> callingBack;

} // namespace

void CDisplay::CallBack(const CineBlock::Frame& frame) const
{
    std::unique_lock<std::mutex> telling;
    const std::mutex* const tellingBefore = tellingHeld;
    if (m_telling) {
        if (tellingHeld != m_telling) {
            telling = std::unique_lock(*m_telling);
            tellingHeld = m_telling;
        }
        if (m_heldBack && m_heldBack->load()) {
            m_heldPicture = CineBlock::Frame{nullptr, frame.id, frame.extra};
            tellingHeld = tellingBefore;
            return;
        }
        m_heldPicture.reset();
    }
    ++m_imagesMade;
    m_imageCounter = frame.id;
    // A callback is not called within itself: an image its own call
    // processed is made and counted, and the call goes on.
    if (m_callback && std::find(callingBack.begin(), callingBack.end(), this) == callingBack.end()) {
        callingBack.push_back(this);
        {
            // On the caller's thread too, within lumboProcessCineImage.
            const ExportGuard::InCallback inCallback;
            m_callback(m_callbackUserData, frame.id, frame.extra);
        }
        callingBack.pop_back();
    }
    tellingHeld = tellingBefore;
}

void CDisplay::TellHeldPicture() const
{
    if (!m_telling)
        return;
    std::optional<CineBlock::Frame> held;
    {
        const std::lock_guard telling(*m_telling);
        if (m_heldBack && m_heldBack->load())
            return;
        held.swap(m_heldPicture);
    }
    // Held back again meanwhile: CallBack keeps it for the next release.
    if (held)
        CallBack(*held);
}

void CDisplay::ForgetHeldPicture() const
{
    if (!m_telling)
        return;
    const std::lock_guard telling(*m_telling);
    m_heldPicture.reset();
}

bool CDisplay::CompletesPass(int frames)
{
    if (frames <= 0 || m_cineBlocks.empty() || !m_cineBlocks.front())
        return false;
    CineBlock* block = m_cineBlocks.front();
    int perPass = 1;
    {
        CriticalSectionLock lock(block->GetCriticalSection());
        perPass = static_cast<int>(std::min(block->GetFramesPerSequence(), 0x10000u));
    }
    m_framesIntoPass += frames;
    if (m_framesIntoPass < perPass)
        return false;
    m_framesIntoPass %= perPass;
    return true;
}

int CDisplay::ReadIntParam(const char* name, int defaultValue, int compare, bool* changed1, bool* changed2) const
{
    const CVariable<int>* variable = m_variables ? m_variables->ReadInt(name) : nullptr;
    if (!variable)
        return defaultValue;
    const int value = variable->GetValue();
    if (value != compare) {
        if (changed1)
            *changed1 = true;
        if (changed2)
            *changed2 = true;
    }
    return value;
}

bool CDisplay::ReadBoolParam(const char* name, bool defaultValue, bool compare, bool* changed) const
{
    const CVariable<bool>* variable = m_variables ? m_variables->ReadBoolean(name) : nullptr;
    if (!variable)
        return defaultValue;
    const bool value = variable->GetValue();
    if (value != compare && changed)
        *changed = true;
    return value;
}

UPoint CDisplay::ReadPointParam(const char* name, const UPoint& defaultValue) const
{
    const CVariable<UPoint>* variable = m_variables ? m_variables->ReadPoint(name) : nullptr;
    return variable ? variable->GetValue() : defaultValue;
}

URect CDisplay::ReadRectParam(const char* name, const URect& defaultValue) const
{
    const CVariable<URect>* variable = m_variables ? m_variables->ReadRect(name) : nullptr;
    return variable ? variable->GetValue() : defaultValue;
}

std::wstring CDisplay::ReadStringParam(const char* name, const std::wstring& defaultValue) const
{
    const CVariable<std::wstring>* variable = m_variables ? m_variables->ReadString(name) : nullptr;
    return variable ? variable->GetValue() : defaultValue;
}

void CDisplay::ReadArrayParam(const char* name, std::vector<int>* out) const
{
    const CVariable<std::vector<int>>* variable = m_variables ? m_variables->ReadArray(name) : nullptr;
    if (variable)
        *out = variable->GetValue();
    else
        out->clear();
}

void CDisplay::ReadGainCurveParam(const char* name, UGainCurve* out) const
{
    const CVariable<UGainCurve>* variable = m_variables ? m_variables->ReadGainCurve(name) : nullptr;
    *out = variable ? variable->GetValue() : UGainCurve(0);
}

IntParamTable<prmsFilterB> CDisplay::AsrTable()
{
    return kAsrParams;
}

void CDisplay::ReadAsrParams(prmsFilterB& filter) const
{
    ReadIntParams(filter, AsrTable());
}

bool CDisplay::ReadChroma(const char* chromaName, int& chroma, int& saturation, int& hue) const
{
    bool changed = false;
    chroma = ReadIntParam(chromaName, 0, chroma, &changed);
    saturation = ReadIntParam("Saturation", 0, saturation, &changed);
    hue = ReadIntParam("Hue", 0, hue, &changed);
    return changed;
}

int CDisplay::ProbeElements(int fallback) const
{
    return m_probe ? m_probe->m_numberOfElements : fallback;
}

void CDisplay::ReadGreyMap(prmsMapB& map) const
{
    map.m_brightness = ReadIntParam("Brightness", GammaMap::DefaultBrightness);
    map.m_contrast = ReadIntParam("Contrast", GammaMap::DefaultContrast);
    map.m_gamma = ReadIntParam("Gamma", GammaMap::DefaultGamma);
    map.m_mapCenter = ReadIntParam("Map Center", GammaMap::DefaultCenter);
    map.m_invert = ReadIntParam("Invert Map", 0);
}

int CDisplay::ReadLineDensity() const
{
    return ReadIntParam("B Line Density", 128) + ReadIntParam("B Line Density (Adjust)", 0);
}

} // namespace lumbo
