#include "imgchain/FourierTransform.h"

#include <algorithm>
#include <mutex>

namespace {

// FFTW's planner and plan destruction share global state; the displays run
// their processors on several threads, so every plan is made and freed under
// this one lock. Executing a plan needs no lock.
std::mutex& plannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

FourierTransform::~FourierTransform()
{
    Destroy();
}

void FourierTransform::Destroy()
{
    std::lock_guard<std::mutex> lock(plannerMutex());
    if (m_plan)
        fftw_destroy_plan(m_plan);
    fftw_free(m_input);
    fftw_free(m_output);
    m_plan = nullptr;
    m_input = nullptr;
    m_output = nullptr;
    m_size = 0;
}

bool FourierTransform::initFFT(int N, int inverse)
{
    Destroy();
    if (N < 1)
        return false;
    std::lock_guard<std::mutex> lock(plannerMutex());
    m_input = fftw_alloc_complex(static_cast<std::size_t>(N));
    m_output = fftw_alloc_complex(static_cast<std::size_t>(N));
    // FFTW_ESTIMATE plans without touching the arrays, so the plan is cheap
    // enough for every recalculation and the caller's data stays as it is.
    if (m_input && m_output)
        m_plan = fftw_plan_dft_1d(N, m_input, m_output, inverse ? FFTW_BACKWARD : FFTW_FORWARD, FFTW_ESTIMATE);
    if (!m_plan) {
        fftw_free(m_input);
        fftw_free(m_output);
        m_input = nullptr;
        m_output = nullptr;
        return false;
    }
    m_size = N;
    return true;
}

void FourierTransform::clearFFTInputOutput(int N)
{
    const int n = std::clamp(N, 0, m_size);
    if (n == 0)
        return;
    std::fill_n(&m_input[0][0], 2 * n, 0.0);
    std::fill_n(&m_output[0][0], 2 * n, 0.0);
}

void FourierTransform::perform(int)
{
    if (m_plan)
        fftw_execute(m_plan);
}
