#pragma once

#include "sysutil/UPoint.h"

#include <Eigen/Dense>
#include <Eigen/Sparse>

#include <array>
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
    // A growable sparse matrix: one list of entries sorted by inner index
    // per outer index.
    using SparseRows = std::vector<std::vector<Affinity>>;
    // A compressed sparse matrix with the same outer index.
    using CompressedRows = Eigen::SparseMatrix<double, Eigen::RowMajor>;
    static constexpr int kLutBlocks = 8;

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

    // Lookup-file records from memory, for the target columns firstCol to
    // lastCol: each value, rounded to single precision, goes to work row
    // p - 1 at inner index q - 1 - firstCol. The first record is taken
    // whenever lastCol >= 0, then records while their q - 1 <= lastCol; the
    // end marker (q not positive) and a record not whole before end stop
    // the reading. out becomes work compressed, with lastCol - firstCol + 1
    // columns, and every list of work is emptied. The result is the first
    // record not taken, or null for a record outside work's rows or the
    // block's columns (out then holds nothing). The two unnamed arguments
    // are not used.
    static const unsigned char* loadPartialAdjacentyMap(SparseRows& work, CompressedRows& out,
                                                        const unsigned char* next, int, int, int firstCol,
                                                        int lastCol, const unsigned char* end);
    // Reads the lookup file of the working image into the eight column
    // blocks, each ceil(pixels / 8) target columns wide (the last the rest);
    // false, with every block emptied, for a missing, stale or damaged file.
    bool loadAdjacenyBlocks();
    const CompressedRows& lutBlock(int i) const { return m_lutBlocks[std::size_t(i)]; }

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
    const SparseRows& affinity() const { return m_affinity; }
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
    // The lookup file's bytes when its header fits the working image and the
    // file holds every record it counts; missing says whether it could not
    // be read at all.
    bool readLut(std::string& file, int32_t& numNonZero, bool& missing);

    std::vector<double> m_img;
    int32_t m_w = -1;
    int32_t m_h = -1;
    int32_t m_lutRows = -1;
    int32_t m_lutCols = -1;
    // The table in column blocks, as loadAdjacenyBlocks reads it.
    std::array<CompressedRows, kLutBlocks> m_lutBlocks;
    SparseRows m_affinity;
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
