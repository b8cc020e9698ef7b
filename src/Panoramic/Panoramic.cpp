/*
 * Turns a sweep of grey frames into one wide image, with frames arriving on the caller's thread
 * and registration running on a worker thread. AddImage copies each frame's ROI into a slot and,
 * from the fifth frame on, signals a semaphore. The worker takes the slots in order, searches the
 * motion table in Connect, records frames that moved through AddToFinalSet and composes them in
 * BuildFinalImage. Atomic counters tell both sides how far the other has come. Init has to succeed
 * first, the frame size is set after it, and StartAcquisition and EndAcquisition bracket a sweep.
 */
#include "Panoramic/Panoramic.h"

#include "Panoramic/FrameMatcher.h"
#include "commonui/BalloonMessageService.h"
#include "commonui/LocalizedText.h"
#include "commonui/MatrixFunctions.h"
#include "foundation/osUtils.h"
#include "platform/FileName.h"
#include "platform/MainWindow.h"
#include "platform/Window.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

constexpr const char* kSource = "src/Panoramic/PanoramicImpl";
constexpr const char* kFunction = "CPanoramic";
// Marks in m_currentMotion[0] that this sweep has no registered motion yet. It must stay outside
// the table's dx range, which is -16 to 16 by default.
constexpr int kFirstRegistration = -1000;
constexpr double kInitialBestCost = 2e9;
// Table angles are whole tenths of a degree, so 28 means 2.8 degrees.
constexpr double kDegreesPerTenth = 0.1;
constexpr double kRadiansPerDegree = 0.017453292519444;

// Writes the low byte first whatever the machine's byte order: 258 becomes 2, 1, 0, 0.
void putInt32(std::ofstream& out, int32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    out.write(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

} // namespace

CPanoramic::CPanoramic()
{
    std::copy(std::begin(kDefaultTableParams), std::end(kDefaultTableParams), m_rebuildParams);
    Close();
}

CPanoramic::~CPanoramic()
{
    Close();
    m_slots.Free();
    m_composed.Free();
}

void CPanoramic::SetProgressObserver(CProgressThread::Observer observer)
{
    m_progressObserver = std::move(observer);
}

// Reads ParamCount integers in header order, so params must point at no fewer. They matter only
// when a later Init cannot load the stored table.
void CPanoramic::SetRebuildParams(const int* params)
{
    std::copy(params, params + CPanoTable::ParamCount, m_rebuildParams);
}

void CPanoramic::SetBalloonObserver(BalloonObserver observer)
{
    m_balloonObserver = std::move(observer);
}

bool CPanoramic::Init()
{
    Close();
    m_semaphore = std::make_unique<platform::CountingSemaphore>(0, 1000);
    try {
        m_progressThread = std::make_unique<CProgressThread>(m_progressObserver);
    } catch (const std::exception&) {
        // The progress window is optional: while m_progressThread is null, Post and PostText do
        // nothing and Init carries on.
        m_progressThread.reset();
        Balloon(__LINE__, BalloonMessageService::eWarning, "balloon.failedpanoramicprogressbar.msg");
    }
    PostText("panoramic.loadmsg");
    Post(CProgressThread::kSetRange, 0, 100);
    Post(CProgressThread::kStartTimer);
    Post(CProgressThread::kShow);
    // An ROI set earlier is lost here, so SetImageDims or SetROI has to follow Init.
    m_roiHeight = 60;
    m_roiTop = 0;
    m_originY = 0;
    if (!LoadRegistryTable()) {
        Close();
        Balloon(__LINE__, BalloonMessageService::eError, "balloon.failedpanoramicbuffers.msg");
        return false;
    }
    // The default table needs 64 * 616 * 600 = 23,654,400 bytes. The product is formed in size_t
    // and range-checked below because Alloc is given an unsigned.
    const std::size_t slotBytes = std::size_t(TableWidth()) * TableHeight() * kMaxFrames;
    m_matcher = std::make_unique<FrameMatcher>();
    m_finalSet = std::make_unique<FinalSetEntry[]>(kMaxFrames);
    if (slotBytes > 0xFFFFFFF0u || !m_slots.Alloc(unsigned(slotBytes), 0) || !m_matcher->IsReady()) {
        Close();
        Balloon(__LINE__, BalloonMessageService::eError, "balloon.failedpanoramicbuffers.msg");
        return false;
    }
    HideProgress();
    m_initialised = true;
    return true;
}

// On success m_params holds the header of the table in use, from which the slot size and search
// limits are read. A rebuilt table that cannot be saved counts as a failure and makes Init fail.
bool CPanoramic::LoadRegistryTable()
{
    m_table = std::make_unique<CPanoTable>();
    const std::wstring path = kvzPath::getPath(kvzPath::Panoramic, kTableFile);
    if (!m_table->LoadTable(path, m_params, true)) {
        m_table->DestroyTheTable();
        // The failed load may have left a damaged file's header in m_params, so it is replaced
        // before the table is built from it.
        std::copy(std::begin(m_rebuildParams), std::end(m_rebuildParams), m_params);
        if (!m_table->CreateTable(m_params))
            return false;
        const std::filesystem::path folder = platform::toPath(path).parent_path();
        if (!folder.empty())
            osUtils::CreateDirectoryW(platform::fromPath(folder));
        if (!m_table->SaveToDisk(path))
            return false;
    }
    return m_table->GetParams(m_params);
}

// The order matters. Clearing m_acquiring and m_published lets the worker leave its loop after the
// frame in hand and skip a composition not yet begun. It is joined before the slots, semaphore,
// table, matcher and final set it uses are released.
void CPanoramic::Close()
{
    m_acquiring = false;
    m_initialised = false;
    m_published = 0;
    if (auto thread = TakeProcessThread())
        thread->join(-1);
    m_slots.Free();
    m_semaphore.reset();
    m_table.reset();
    m_matcher.reset();
    m_finalSet.reset();
    // The thread frees a text still waiting for it when it ends.
    m_progressThread.reset();
    m_composedWidth = 0;
    m_composedHeight = 0;
    m_composed.Free();
}

// Centres an ROI of 60 percent of the frame height: 768 rows give 460 rows starting at row 154.
// Ignored during a sweep, whose stored slots were cut with the current ROI.
void CPanoramic::SetImageDims(int width, int height)
{
    if (m_acquiring)
        return;
    m_frameWidth = width;
    m_frameHeight = height;
    m_roiHeight = (height * 60) / 100;
    m_roiTop = (height - m_roiHeight) / 2;
    ValidateROI();
}

void CPanoramic::SetROI(int top, int bottom)
{
    if (m_acquiring)
        return;
    m_roiTop = top;
    m_roiHeight = bottom - top;
    ValidateROI();
}

void CPanoramic::SetOriginY(int y)
{
    m_originY = std::clamp(y, 0, std::max(0, m_frameHeight));
}

// Height is settled before position. In a 768-row frame, SetROI(700, 760) asks for 60 rows; they
// grow to the minimum of 230, would end at row 930, and so the top moves up to 538.
void CPanoramic::ValidateROI()
{
    // Until a table header has been read the height is zero, and the ROI stays as it was given.
    if (TableHeight() <= 0)
        return;
    m_roiHeight = std::max(m_roiHeight, GetMinimumHeight());
    m_roiTop = std::max(m_roiTop, 0);
    m_roiHeight = std::min(m_roiHeight, m_frameHeight);
    if (m_roiTop + m_roiHeight > m_frameHeight)
        m_roiTop = m_frameHeight - m_roiHeight;
}

// The columns come from the table width, centred: a 640-pixel frame and a 64-pixel table give 288
// to 352. The left edge is negative for a narrower frame, which AddImage refuses.
CRect CPanoramic::GetROI() const
{
    const int left = (m_frameWidth - TableWidth()) / 2;
    return CRect(left, m_roiTop, left + TableWidth(), m_roiTop + m_roiHeight);
}

int CPanoramic::GetMinimumHeight() const
{
    return (m_frameHeight * 30) / 100;
}

bool CPanoramic::StartAcquisition(int micronsX, int micronsY)
{
    if (m_acquiring)
        return false;
    // A registration thread that ended on its own (pause, bad scan) is done with.
    if (auto thread = TakeProcessThread())
        thread->join(-1);
    m_micronsX = micronsX;
    m_micronsY = micronsY;
    m_published = 0;
    m_stored = 0;
    m_processed = 0;
    m_referenceIndex = 0;
    m_finalSetCount = 0;
    m_unmatched = 0;
    m_currentMotion[0] = kFirstRegistration;
    // Raised last, because AddImage refuses frames until then and so starts on counters that are
    // already reset.
    m_acquiring = true;
    return true;
}

int CPanoramic::StoredRows() const
{
    // A ROI taller than the table keeps the table's rows.
    return std::min(m_roiHeight, TableHeight());
}

// The frame must hold m_frameHeight rows of m_frameWidth bytes without padding, since m_frameWidth
// serves as the row stride.
bool CPanoramic::AddImage(const uint8_t* frame)
{
    if (!frame || !m_acquiring || m_stored >= kMaxFrames || !m_slots.Ptr())
        return false;
    // A frame narrower than the table's ROI has no ROI to store.
    if (m_frameWidth < TableWidth() || m_roiHeight <= 0)
        return false;
    const CRect roi = GetROI();
    const int rows = StoredRows();
    if (roi.top < 0 || roi.top + rows > m_frameHeight)
        return false;
    const int width = TableWidth();
    uint8_t* slot = GetImage(m_stored);
    for (int row = 0; row < rows; ++row)
        std::memcpy(slot + std::size_t(row) * width,
                    frame + std::size_t(roi.top + row) * m_frameWidth + roi.left, std::size_t(width));
    // Rows past the ROI keep nothing of an earlier acquisition.
    std::memset(slot + std::size_t(rows) * width, 0, std::size_t(TableHeight() - rows) * width);
    if (++m_stored >= kMaxFrames)
        return false;
    // Published only after the slot is filled. Four frames merely raise the count; the fifth
    // releases five permits and starts the worker, and later ones release one each, so a permit
    // stands for one frame.
    const int published = ++m_published;
    if (published == kEnoughImages) {
        m_semaphore->release(kEnoughImages);
        StartProcessThread();
    } else if (published > kEnoughImages) {
        m_semaphore->release(1);
    }
    return true;
}

void CPanoramic::StartProcessThread()
{
    auto thread = std::make_unique<platform::WorkerThread>([this] { return PanoramicProcessThread(); },
                                                           platform::WorkerThread::kPriorityLowest);
    std::lock_guard guard(m_threadLock);
    // Stored before the thread is resumed, so IsProcessThreadStillActive can see it from its first
    // moment.
    m_processThread = std::move(thread);
    m_processThread->resume();
}

// Moving the handle out under the lock leaves null behind, so only one caller gets to join. The
// join itself happens outside the lock and does not hold up IsProcessThreadStillActive.
std::unique_ptr<platform::WorkerThread> CPanoramic::TakeProcessThread()
{
    std::lock_guard guard(m_threadLock);
    return std::move(m_processThread);
}

bool CPanoramic::IsProcessThreadStillActive() const
{
    std::lock_guard guard(m_threadLock);
    return m_processThread && m_processThread->exitState() == platform::WorkerThread::kStillActive;
}

// Blocks until the worker has ended. Without abort, the worker first handles the published frames
// still waiting and composes them. With abort, the zeroed count ends its loop early and makes
// IsEnoughImages false, so no composition starts.
bool CPanoramic::EndAcquisition(bool abort)
{
    if (!m_acquiring)
        return false;
    if (!abort) {
        if (!IsEnoughImages()) {
            Balloon(__LINE__, BalloonMessageService::eWarning, "balloon.notenoughpanoramicimages.msg");
        } else if (m_progressThread) {
            PostText("panoramic.imagematchmsg");
            Post(CProgressThread::kSetRange, WPARAM(m_processed.load()), LPARAM(m_published.load()));
            Post(CProgressThread::kSetPosition, 1);
            Post(CProgressThread::kShow);
        }
    }
    // While this flag is up the worker keeps waiting for more frames, so it has to fall before the
    // wait below.
    m_acquiring = false;
    if (abort)
        m_published = 0;
    while (IsProcessThreadStillActive())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (auto thread = TakeProcessThread())
        thread->join(-1);
    HideProgress();
    return true;
}

// The width is zero while a new canvas is being prepared and drawn, so callers get null during
// that time. Either output pointer may be null.
const uint8_t* CPanoramic::GetLatestImage(int* width, int* height) const
{
    if (width)
        *width = m_composedWidth;
    if (height)
        *height = m_composedHeight;
    return m_composedWidth > 0 ? m_composed.Ptr() : nullptr;
}

void CPanoramic::GetMicronsPP(int* x, int* y) const
{
    if (x)
        *x = m_micronsX;
    if (y)
        *y = m_micronsY;
}

bool CPanoramic::HasImageToView() const
{
    return m_composedWidth > 0 && m_composedHeight > 0;
}

// The layout is four int32 (width, height, microns in x and y), then the grey bytes row by row. A
// 279 by 631 image takes 16 + 176,049 bytes.
bool CPanoramic::StoreLatestImage(const std::wstring& path) const
{
    if (!HasImageToView())
        return false;
    // Written beside the target and renamed over it, so that a failed
    // write never leaves a half panorama under the name.
    const std::filesystem::path target = platform::toPath(path);
    std::filesystem::path temporary = target;
    temporary += ".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        putInt32(out, m_composedWidth);
        putInt32(out, m_composedHeight);
        putInt32(out, m_micronsX);
        putInt32(out, m_micronsY);
        out.write(reinterpret_cast<const char*>(m_composed.Ptr()),
                  std::streamsize(m_composedWidth) * m_composedHeight);
        // Pushes buffered bytes out, so that a late write error shows in the test below.
        out.flush();
        if (!out) {
            // Closed first, because Windows does not normally remove a file that is still open.
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, target, error);
    if (error)
        std::filesystem::remove(temporary, error);
    return !error;
}

const FinalSetEntry* CPanoramic::GetFinalSetEntry(int index) const
{
    if (!m_finalSet || index < 0 || index >= m_finalSetCount)
        return nullptr;
    return &m_finalSet[index];
}

// Slots are spaced by the full table size even when the ROI has fewer rows. With the default table
// slot 2 starts at byte 78,848.
uint8_t* CPanoramic::GetImage(int slot) const
{
    return m_slots.Ptr() + std::size_t(slot) * TableWidth() * TableHeight();
}

// The loop ends when the sweep is over and its published frames are done, when no permit comes for
// 600 ms, or on the 21st unmatched frame. The last two can happen before EndAcquisition, and an
// image is still attempted if five frames were published.
unsigned CPanoramic::PanoramicProcessThread()
{
    for (;;) {
        if (!m_acquiring && m_processed >= m_published)
            break;
        if (!m_semaphore->wait(std::chrono::milliseconds(kFrameWaitMilliseconds)))
            break;
        if (!ProcessImage())
            ++m_unmatched;
        if (m_unmatched > kMaxUnmatched)
            break;
    }
    if (IsEnoughImages())
        BuildFinalImage();
    return 0;
}

// m_processed is both the count and the next slot to read, so slots are handled in storage order.
// An unmatched frame is still recorded with its best motion; the result only feeds m_unmatched.
bool CPanoramic::ProcessImage()
{
    const int n = m_processed;
    bool matched = true;
    if (n == 0) {
        AddToFinalSet(0, 0, 0, 0, 0.0);
    } else {
        int dx = 0;
        int dy = 0;
        int dTheta = 0;
        double cost = 0.0;
        matched = Connect(n, m_referenceIndex, &dx, &dy, &dTheta, &cost);
        AddToFinalSet(n, dx, dy, dTheta, cost);
    }
    ++m_processed;
    Post(CProgressThread::kStep);
    return matched;
}

// A frame at rest is written but not counted, so the next frame overwrites its entry and the
// reference stays. If slot 3 has not moved against slot 2, slot 4 is compared with slot 2 again,
// which lets slow motion add up to a table step.
void CPanoramic::AddToFinalSet(int slot, int dx, int dy, int dTheta, double cost)
{
    const int index = m_finalSetCount;
    if (index >= kMaxFrames)
        return;
    FinalSetEntry& entry = m_finalSet[index];
    entry.dx = dx;
    entry.dy = dy;
    entry.dTheta = dTheta;
    entry.cost = cost;
    entry.slot = slot;
    MAT_GenerateRotationMatrix(dx, dy, dTheta, entry.motion);
    // Entry 0 keeps this identity and is the origin of the canvas coordinates; BuildFinalImage
    // replaces it in the later entries.
    MAT_MakeIdentity(entry.chained, 3);
    if (dx == 0 && dy == 0 && dTheta == 0)
        return;
    m_finalSetCount = index + 1;
    m_referenceIndex = slot;
}

void CPanoramic::ComparisonBand(int* r0, int* r1) const
{
    // Only rows whose every candidate lands on stored rows of the reference
    // are compared: a row margin for the largest shift and for the rotation
    // at the ROI's sides.
    const int rows = StoredRows();
    const double maxAngle = m_params[CPanoTable::MaxTheta] * kDegreesPerTenth * kRadiansPerDegree;
    // With the default table this is 4 for the shift, 32 * sin(2.8 degrees) = 1.56 rounded up to
    // 2, and 2 spare: 8. Of 616 rows, 8 to 607 are compared.
    const int margin = m_params[CPanoTable::MaxDy] + int(std::ceil(TableWidth() * 0.5 * std::sin(maxAngle))) + 2;
    if (rows > 2 * margin) {
        *r0 = margin;
        *r1 = rows - margin;
    } else {
        *r0 = 0;
        *r1 = rows;
    }
}

// Tries the grid points around the previous motion and keeps the cheapest. The first search of a
// sweep spans the default table with 17 * 9 * 29 = 4437 candidates; later ones try at most 9 * 5 *
// 15 = 675.
bool CPanoramic::Connect(int current, int reference, int* dx, int* dy, int* dTheta, double* cost)
{
    const int maxDx = m_params[CPanoTable::MaxDx];
    const int maxDy = m_params[CPanoTable::MaxDy];
    const int maxTheta = m_params[CPanoTable::MaxTheta];
    int rangeX = m_params[CPanoTable::SearchRangeX];
    int rangeY = m_params[CPanoTable::SearchRangeY];
    int rangeTheta = m_params[CPanoTable::SearchRangeTheta];
    if (m_currentMotion[0] == kFirstRegistration) {
        rangeX = maxDx;
        rangeY = maxDy;
        rangeTheta = maxTheta;
        m_currentMotion[0] = m_currentMotion[1] = m_currentMotion[2] = 0;
    }
    int r0 = 0;
    int r1 = 0;
    ComparisonBand(&r0, &r1);
    const uint8_t* referenceFrame = GetImage(reference);
    const uint8_t* currentFrame = GetImage(current);
    // A step of zero would keep the loops below from ending.
    const int stepX = std::max(1, m_params[CPanoTable::StepDx]);
    const int stepY = std::max(1, m_params[CPanoTable::StepDy]);
    const int stepTheta = std::max(1, m_params[CPanoTable::StepTheta]);
    double best = kInitialBestCost;
    // If no candidate beats the initial cost, the previous motion stands.
    int bestMotion[3] = {m_currentMotion[0], m_currentMotion[1], m_currentMotion[2]};
    for (int y = m_currentMotion[1] - rangeY; y <= m_currentMotion[1] + rangeY; y += stepY) {
        for (int x = m_currentMotion[0] - rangeX; x <= m_currentMotion[0] + rangeX; x += stepX) {
            for (int t = m_currentMotion[2] - rangeTheta; t <= m_currentMotion[2] + rangeTheta; t += stepTheta) {
                // The window can reach past the table: around dx 12 with range 8 it runs from 4 to
                // 20, and 18 and 20 are skipped when the limit is 16.
                if (std::abs(x) > maxDx || std::abs(y) > maxDy || std::abs(t) > maxTheta)
                    continue;
                const uint16_t* table = nullptr;
                if (!m_table->GetTableAddress(x, y, t, &table)) {
                    kvzLogger::kvzLogHelper(kSource, "CPanoramic::Connect", __LINE__, kvzLogger::LOG_ERROR, 0)(
                        L"%s", static_cast<const wchar_t*>(GetStr("panoramic.tableerror")));
                    continue;
                }
                double candidate = 0.0;
                m_matcher->MeanAbsDiff(referenceFrame, currentFrame, TableWidth(), r0, r1, table, &candidate);
                // On equal cost the candidate tried first wins, in the loop order y, x, t.
                if (candidate < best) {
                    best = candidate;
                    bestMotion[0] = x;
                    bestMotion[1] = y;
                    bestMotion[2] = t;
                }
            }
        }
    }
    // Becomes the centre of the next search, even when this frame counts as unmatched.
    std::copy(bestMotion, bestMotion + 3, m_currentMotion);
    *dx = bestMotion[0];
    *dy = bestMotion[1];
    *dTheta = bestMotion[2];
    *cost = best;
    // A best motion on the table's edge may mean that the real one lies beyond it. With a limit of
    // 16, dx 14 can match but dx 16 cannot.
    return std::abs(*dx) != maxDx && std::abs(*dy) != maxDy && std::abs(*dTheta) != maxTheta;
}

// Works in two passes: the first chains the motions and collects the extent of the canvas, the
// second draws. It needs two counted entries, since one alone has nothing to be chained to.
bool CPanoramic::BuildFinalImage()
{
    const int count = m_finalSetCount;
    if (count < 2) {
        HideProgress();
        return false;
    }
    const double hw = TableWidth() * 0.5;
    const int rows = StoredRows();
    const double hh = rows * 0.5;
    double maxX = hw, minX = -hw, maxY = hh, minY = -hh;
    if (m_progressThread) {
        PostText("panoramic.buildingimagemsg");
        Post(CProgressThread::kSetRange, 0, LPARAM(count));
        Post(CProgressThread::kSetPosition, 1);
    }
    const double corners[4][3] = {{-hw, -hh, 1.0}, {hw, -hh, 1.0}, {-hw, hh, 1.0}, {hw, hh, 1.0}};
    // Entry i is built on the chained matrix of entry i - 1, so this has to run in ascending
    // order.
    for (int i = 1; i < count; ++i) {
        FinalSetEntry& entry = m_finalSet[i];
        MAT_Transform(&entry.maxX, &entry.minX, &entry.maxY, &entry.minY, corners[0], corners[1], corners[2],
                      corners[3], m_finalSet[i - 1].chained, entry.motion, entry.chained);
        maxX = std::max(maxX, entry.maxX);
        minX = std::min(minX, entry.minX);
        maxY = std::max(maxY, entry.maxY);
        minY = std::min(minY, entry.minY);
    }
    const int width = int(maxX - minX + 15.0);
    const int height = int(maxY - minY + 15.0);
    // Leaves a 5-pixel border on the side where the sweep began. With a 64-pixel ROI and x from
    // -32 to 232 the width is 279 and tx is 37, putting x = -32 in column 5. Mirrored to -232 to
    // 32, the offset is 210 and tx 242, putting x = 32 in column 274.
    const double offsetX = m_finalSet[count - 1].maxX > m_finalSet[1].maxX ? 5.0 : width - TableWidth() - 5.0;
    const double offsetY = m_finalSet[count - 1].maxY > m_finalSet[1].maxY ? 5.0 : height - rows - 5.0;
    const int tx = int(offsetX + hw);
    const int ty = int(offsetY + hh);

    // The sizes go to zero before the old canvas is freed, so viewers are told there is no image
    // meanwhile.
    m_composedWidth = 0;
    m_composedHeight = 0;
    m_composed.Free();
    MemoryBlock weights;
    const long pixels = long(width) * height;
    // The limit also bounds the weights, which take four bytes a pixel: 104,000,000 bytes at
    // 26,000,000 pixels.
    if (width <= 0 || height <= 0 || pixels > kMaxCanvasPixels || !m_composed.Alloc(unsigned(pixels), 0) ||
        !weights.Alloc(unsigned(pixels * sizeof(int32_t)), 0)) {
        Balloon(__LINE__, BalloonMessageService::eError, "balloon.failedcreatepanoramicimage.msg");
        HideProgress();
        m_composed.Free();
        return false;
    }
    auto* weightData = reinterpret_cast<int32_t*>(weights.Ptr());
    for (int i = 1; i < count; ++i) {
        const FinalSetEntry& entry = m_finalSet[i];
        TransformDraw(m_composed.Ptr(), weightData, GetImage(entry.slot), width, height, TableWidth(), rows,
                      entry.maxX + 3.0, entry.minX, entry.maxY + 3.0, entry.minY, tx, ty, entry.chained);
        Post(CProgressThread::kStep);
    }
    // Set after the last frame is drawn, because a nonzero width is what makes GetLatestImage hand
    // out the canvas.
    m_composedWidth = width;
    m_composedHeight = height;
    if (m_unmatched > kMaxUnmatched && platform::mainWindow())
        Balloon(__LINE__, BalloonMessageService::eError, "balloon.badpanoramicscan.msg");
    HideProgress();
    if (m_resultWindow)
        platform::postMessage(m_resultWindow, kResultMessage, 0, 0);
    return true;
}

// Walks the frame's box on the canvas and maps each pixel back into the slot, so rotation leaves
// no holes between drawn pixels. Where frames overlap, the one whose centre column lies closer
// wins; values are not blended.
void CPanoramic::TransformDraw(uint8_t* canvas, int32_t* weights, const uint8_t* slot, int width, int height,
                               int roiWidth, int roiHeight, double xMax, double xMin, double yMax, double yMin,
                               int tx, int ty, const double* chained)
{
    const double hw = roiWidth * 0.5;
    const double hh = roiHeight * 0.5;
    double inverse[9];
    double rhs[3] = {0.0, 0.0, 1.0};
    // rhs is only there for the call and is not read afterwards. If the inversion fails, the frame
    // adds nothing.
    if (!MAT_InvertMatrix(chained, 3, rhs, inverse))
        return;
    for (int x = int(xMin + 1.0); x < int(xMax); ++x) {
        const int cx = tx + x;
        if (cx < 0 || cx >= width)
            continue;
        for (int y = int(yMin + 1.0); y < int(yMax); ++y) {
            const int cy = ty + y;
            if (cy < 0 || cy >= height)
                continue;
            const double u = inverse[0] * x + inverse[1] * y + inverse[2];
            const double v = inverse[3] * x + inverse[4] * y + inverse[5];
            // u and v are measured from the ROI's centre, so half its size is added to get a
            // column and row.
            const int sx = int(u + hw);
            const int sy = int(v + hh);
            if (sx < 0 || sx >= roiWidth || sy < 0 || sy >= roiHeight)
                continue;
            // Falls from the centre column to the sides: in a 64-pixel ROI, u = 0 gives 31 and u =
            // -20.5 gives 10.
            const int weight = int(hw - std::fabs(u) - 1.0);
            const std::size_t at = std::size_t(cy) * width + cx;
            // On equal weight the frame drawn earlier keeps the pixel.
            if (weight > weights[at]) {
                weights[at] = weight;
                canvas[at] = slot[std::size_t(sy) * roiWidth + sx];
            }
        }
    }
}

void CPanoramic::Post(UINT message, WPARAM wParam, LPARAM lParam) const
{
    if (m_progressThread)
        m_progressThread->Post(message, wParam, lParam);
}

void CPanoramic::PostText(const char* key) const
{
    if (m_progressThread)
        m_progressThread->PostText(GetStr(key));
}

void CPanoramic::HideProgress() const
{
    Post(CProgressThread::kStopTimer);
    Post(CProgressThread::kHide);
}

// The observer is called on the calling thread, which is the worker when BuildFinalImage reports a
// problem.
void CPanoramic::Balloon(int line, int kind, const char* key) const
{
    BalloonMessageService(kSource, kFunction, line, true, BalloonMessageService::MsgType(kind))(
        static_cast<const wchar_t*>(GetStr("balloon.panoramic.header")), L"%s",
        static_cast<const wchar_t*>(GetStr(key)));
    if (m_balloonObserver)
        m_balloonObserver(key);
}
