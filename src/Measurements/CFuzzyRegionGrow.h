#pragma once

#include "sysutil/UPoint.h"

#include <Eigen/Dense>

#include <cstdint>
#include <string>
#include <vector>

// Fuzzy connectedness of an ultrasound image with one seed: for every pixel
// of a 4:1 reduced, transposed working image a value in [0, 1] that says how
// strongly it hangs together with the seed through chains of similar,
// edge-free neighbours. The spatial adjacency of the working size is kept in
// the lookup file "AFLut.lut" of the named folder AutoFollicleLUT.
//
// Working pixel (x, y) has index y * m_w + x and samples input column 4y + 2,
// row 4x + 2.
class CFuzzyRegionGrow {
public:
    struct FuzzyRegionGrowParam {
        double afcThresh = 0.1;
        double afcStep = 1e-8;
        int32_t boundY[2] = {0, 0};
        int32_t boundX[2] = {0, 0};
        int32_t aveWin = 0;
        int32_t adjacenyN = 2;
        double adjacenyK = 0.12;
        double ImgTF = 0.75;
        double EdgeTF = 0.8;
        double kImg = 0.1;
        double kEdge = 0.0019;
    };

    // One source pixel's affinities, sorted by target pixel.
    struct Affinity {
        int32_t q;
        double mu;
    };

    CFuzzyRegionGrow() = default;

    void setParam(const FuzzyRegionGrowParam& param);
    // img and mask hold w * h bytes, w per row.
    bool initFuzzyRegionGrow(const unsigned char* img, const unsigned char* mask, int w, int h);
    // The seed is a point of the reduced input image (input coordinates / 4).
    void ConstructFuzzyConnectednessMap(const UPoint& seed);
    std::vector<double> getFC() const { return m_FC; }
    void getImgSize(int& w, int& h) const
    {
        w = m_w;
        h = m_h;
    }

    // The spatial adjacency of a working image of rows x cols pixels, written
    // to the lookup file.
    void CalcAdjacenyMap(int N, double K, int rows, int cols);
    // Reads the lookup file into the affinity matrix; k is only logged.
    bool CalcAffinity(int k);
    std::wstring GetAdjacenyFileName() const;
    void calcH();
    bool loadAdjacenyMap() { return false; }

    // Diagnostic dumps in the named folder Dump: width, height, then the
    // values ("I.raw", "Imask.raw", "edge.raw", "FC.raw", "H.raw"). False when
    // a file cannot be opened; a load also refuses a file whose size does not
    // match its header, and leaves everything as it was.
    bool SaveDownsampledImg() const;
    bool LoadDownsampledImg();
    bool SaveEdgeMap() const;
    bool SaveFuzzyConnectedMap() const;
    bool LoadFuzzyConnectedMap();
    bool SaveHMap() const;
    bool LoadHMap();

    static Eigen::MatrixXd conv2d(const Eigen::MatrixXd& a, const Eigen::MatrixXd& kernel);
    static Eigen::VectorXd EdgeDetect(const Eigen::MatrixXd& m);

    const std::vector<double>& image() const { return m_img; }
    const std::vector<int32_t>& mask() const { return m_imgMask; }
    const std::vector<double>& localMean() const { return m_H; }
    const std::vector<double>& edge() const { return m_edge; }
    const std::vector<std::vector<Affinity>>& affinity() const { return m_affinity; }
    int lutRows() const { return m_lutRows; }
    int lutCols() const { return m_lutCols; }

    // The growing itself, with (x, y) in working coordinates.
    void afc(double thresh, bool adaptive, int x, int y);

private:
    bool setInput(const unsigned char* img, const unsigned char* mask, int w, int h);
    void resizeImgNearest(double scale);
    // False for a file that does not fit the working image; missing says
    // whether it could not be read at all.
    bool readAffinity(bool& missing);

    std::vector<double> m_img;
    int32_t m_w = -1;
    int32_t m_h = -1;
    int32_t m_lutRows = -1;
    int32_t m_lutCols = -1;
    std::vector<std::vector<Affinity>> m_affinity;
    std::vector<double> m_FC;
    std::vector<double> m_H;
    std::vector<double> m_edge;
    double m_afcThresh = 0.1;
    double m_afcStep = 1e-8;
    int32_t m_boundY[2] = {0, 0};
    int32_t m_boundX[2] = {0, 0};
    std::vector<int32_t> m_imgMask;
    int32_t m_aveWin = 0;
    int32_t m_adjacenyN = 2;
    double m_adjacenyK = 0.12;
    double m_ImgTF = 0.75;
    double m_EdgeTF = 0.8;
    double m_kImg = 0.1;
    double m_kEdge = 0.0019;
};
