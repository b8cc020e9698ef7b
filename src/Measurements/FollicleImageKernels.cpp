/*
 * Smooths, shrinks and resamples images for the follicle code. The filter works on Eigen matrices,
 * while the two size changes work on row-by-row byte buffers of width times height and report the
 * resulting size. Unusable arguments to a size change give empty output and size 0.
 */
#include "Measurements/FollicleImageKernels.h"

#include "sysutil/kvzLogger.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kFollicleKernelsSource = "src/Measurements/FollicleImageKernels";

} // namespace

Eigen::MatrixXd FollicleImageKernels::conv2d(const Eigen::MatrixXd& image, const Eigen::MatrixXd& kernel)
{
    const Eigen::Index R = image.rows(), C = image.cols(), r = kernel.rows(), c = kernel.cols();
    // An empty kernel, or one whose sum is below 1e-6 such as a zero-sum or negative one, is
    // applied unscaled, which avoids dividing by almost nothing.
    double norm = kernel.size() ? kernel.sum() : 1.0;
    if (norm < 1e-6)
        norm = 1.0;
    // The border the loops leave out stays 0. With a 3 x 3 kernel on a 10 x 10 image, only rows
    // and columns 3 to 6 are filled; an image no larger than twice the kernel in either direction
    // comes back all zero.
    Eigen::MatrixXd result = Eigen::MatrixXd::Zero(R, C);
    // The kernel lies on the block whose first corner is (i, j).
    for (Eigen::Index j = c; j < C - c; ++j)
        for (Eigen::Index i = r; i < R - r; ++i)
            result(i, j) = (image.block(i, j, r, c).array() * kernel.array()).sum();
    return result * (1.0 / norm);
}

Eigen::MatrixXd FollicleImageKernels::gaussianKernel()
{
    Eigen::Matrix3d kernel;
    // The weights add up to 1, so smoothing keeps the brightness of a flat area inside the border.
    kernel << 0.107, 0.1131, 0.107, 0.1131, 0.1196, 0.1131, 0.107, 0.1131, 0.107;
    return kernel;
}

Eigen::MatrixXd FollicleImageKernels::GausissainFilt(const Eigen::MatrixXd& image)
{
    kvzLogger::kvzLogHelper(kFollicleKernelsSource, __func__, __LINE__, kvzLogger::LOG_DEBUG, 0)(
        L"GausissainFilt Filtering..");
    return conv2d(image, gaussianKernel());
}

void FollicleImageKernels::DecimateImg(int step, const uint8_t* source, int width, int height,
                                       std::vector<int>& destination, int& outWidth, int& outHeight)
{
    if (step < 1 || width < 1 || height < 1 || !source) {
        destination.clear();
        outWidth = outHeight = 0;
        return;
    }
    // Rounded up, so a partial block at the edge gets its own pixel: width 10 with step 4 gives 3
    // columns, the last averaging two.
    const int ow = (width + step - 1) / step, oh = (height + step - 1) / step;
    // Vertical pass: width x oh.
    std::vector<int> rowsMean(std::size_t(width) * std::size_t(oh), 0);
    for (int b = 0; b < oh; ++b) {
        const int first = b * step, count = std::min(step, height - first);
        for (int x = 0; x < width; ++x) {
            int sum = 0;
            for (int y = first; y < first + count; ++y)
                sum += source[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            // Dividing by the real count keeps partial blocks from turning dark. Both passes
            // truncate, so the result can lie below the true mean: rows 1, 2 and 2, 2 give column
            // means 1 and 2, then 1, not 1.75.
            rowsMean[std::size_t(b) * std::size_t(width) + std::size_t(x)] = sum / count;
        }
    }
    // Horizontal pass: ow x oh.
    destination.assign(std::size_t(ow) * std::size_t(oh), 0);
    for (int y = 0; y < oh; ++y)
        for (int a = 0; a < ow; ++a) {
            const int first = a * step, count = std::min(step, width - first);
            int sum = 0;
            for (int x = first; x < first + count; ++x)
                sum += rowsMean[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            destination[std::size_t(y) * std::size_t(ow) + std::size_t(a)] = sum / count;
        }
    outWidth = ow;
    outHeight = oh;
}

void FollicleImageKernels::ResizeImgNearest(double scale, const uint8_t* source1, const uint8_t* source2, int width,
                                            int height, std::vector<uint8_t>& destination1,
                                            std::vector<uint8_t>& destination2, int& outWidth, int& outHeight)
{
    // Written as a negation so that a NaN scale is refused too.
    if (!(scale > 0.0) || width < 1 || height < 1 || !source1 || !source2) {
        destination1.clear();
        destination2.clear();
        outWidth = outHeight = 0;
        return;
    }
    const int ow = std::max(1, int(std::floor(width * scale))), oh = std::max(1, int(std::floor(height * scale)));
    destination1.assign(std::size_t(ow) * std::size_t(oh), 0);
    destination2.assign(std::size_t(ow) * std::size_t(oh), 0);
    for (int l = 0; l < oh; ++l) {
        // A single output pixel of a tiny scale would sample past the edge.
        const int row = std::min(height - 1, int(std::floor((l + 0.5) / scale)));
        for (int k = 0; k < ow; ++k) {
            // Samples at the output pixel's centre: width 5 at scale 0.5 gives two pixels, read
            // from columns 1 and 3.
            const int column = std::min(width - 1, int(std::floor((k + 0.5) / scale)));
            const std::size_t from = std::size_t(row) * std::size_t(width) + std::size_t(column);
            const std::size_t to = std::size_t(l) * std::size_t(ow) + std::size_t(k);
            // Both images use the same indexes, so their pixels still correspond after resizing.
            destination1[to] = source1[from];
            destination2[to] = source2[from];
        }
    }
    outWidth = ow;
    outHeight = oh;
}
