#pragma once

#include <Eigen/Dense>

#include <cstdint>
#include <vector>

// The small image kernels of the follicle boundary engine and of the fuzzy
// connectedness stages: a 2-D correlation with zero borders, the engine's
// 3 x 3 Gaussian, block-mean decimation and nearest-neighbour resizing.
// Byte images are row-major (index = row * width + column).
class FollicleImageKernels {
public:
    // Correlation of image with kernel, the kernel's top-left element on the
    // result pixel and not flipped, divided by the kernel's sum (by 1 when
    // the kernel is empty or sums below 1e-6). Rows below r and from R - r on,
    // columns below c and from C - c on, stay 0.
    static Eigen::MatrixXd conv2d(const Eigen::MatrixXd& image, const Eigen::MatrixXd& kernel);

    // The engine's 3 x 3 Gaussian (sigma 2, truncated; sum 1) through conv2d.
    static Eigen::MatrixXd GausissainFilt(const Eigen::MatrixXd& image);
    static Eigen::MatrixXd gaussianKernel();

    // Block means by an integer step, truncating in each pass; the leftover
    // rows and columns form one more row and column of their own means. The
    // destination is resized to outWidth * outHeight. A step below 1 gives
    // an empty result.
    static void DecimateImg(int step, const uint8_t* source, int width, int height, std::vector<int>& destination,
                            int& outWidth, int& outHeight);

    // Nearest-neighbour resizing of two equally sized images at once.
    static void ResizeImgNearest(double scale, const uint8_t* source1, const uint8_t* source2, int width, int height,
                                 std::vector<uint8_t>& destination1, std::vector<uint8_t>& destination2,
                                 int& outWidth, int& outHeight);
};
