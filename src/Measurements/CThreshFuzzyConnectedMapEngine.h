#pragma once

#include <Eigen/Dense>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Turns a fuzzy connectedness map into a smooth 0..255 image: the map is
// normalised, thresholded at a level found by Rosin's unimodal method over
// several histogram bin counts, enlarged by nearest-neighbour resizing and
// smoothed. Pixel (r, c) of a rows x cols map is element r + c * rows.
class CThreshFuzzyConnectedMapEngine {
public:
    CThreshFuzzyConnectedMapEngine();
    CThreshFuzzyConnectedMapEngine(const Eigen::VectorXd& fc, int rows, int cols);

    void setFc(const Eigen::VectorXd& fc, int rows, int cols);
    // Index -1 computes the threshold list anew and takes its first entry;
    // any other index picks from the last list, 0 when outside it.
    bool findThresh(Eigen::MatrixXd& output, std::vector<double>& thresholds, int index, double factor);
    void thresh(Eigen::MatrixXd& output, const Eigen::VectorXd& fc, int rows, int cols, double threshold,
                double factor);
    // Non-negative real roots of a x^2 + b x + c; chosen is the only one, the
    // larger (selector 1) or the smaller of two, or -1 for none.
    static std::vector<double> roots(double a, double b, double c, int selector, double& chosen);

    int binNumber() const { return m_binNumber; }
    double searchStep() const { return m_searchStep; }
    int numOfDigi() const { return m_numOfDigi; }
    const Eigen::VectorXd& fc() const { return m_fc; }

protected:
    int setBinNumber();
    bool calcThresh(std::vector<double>& thresholds);
    static double RosinThresholding(int peakIndex, int peakCount, int endIndex, int firstIndex, int stopIndex,
                                    const Eigen::VectorXi& histogram, int selector);
    static void ResizeImgNearest(double factor, const Eigen::MatrixXd& source, Eigen::MatrixXd& destination);
    static Eigen::MatrixXd DiskFiltering(const Eigen::MatrixXd& source);
    static void DiskFiltering(const Eigen::MatrixXd& source, Eigen::MatrixXd& output);
    // DiskFiltering of source enlarged k times by ResizeImgNearest, without
    // the enlarged image.
    static void DiskFilteringEnlarged(const Eigen::MatrixXd& source, Eigen::Index k, Eigen::MatrixXd& output);
    static Eigen::MatrixXd conv2d(const Eigen::MatrixXd& source, const Eigen::MatrixXd& kernel);
    // The same into output, whose storage is reused when it has the size.
    static void conv2d(const Eigen::MatrixXd& source, const Eigen::MatrixXd& kernel, Eigen::MatrixXd& output);
    static int findLeastChangeArea(const Eigen::VectorXd& values, double target);
    static double ThreshRound(double value, int digits);
    double searchOptimalThresh(double d0, double d1, double d2, double d3, double d4, double d5,
                               const Eigen::VectorXi& unusedCounts, const Eigen::VectorXd& unusedValues,
                               Eigen::VectorXd values, std::vector<double>& thresholds, std::vector<double>& scores);
    // Dumps into the named folder Dump.
    static bool SaveMatrix(const Eigen::MatrixXd& matrix, const std::wstring& name);
    static bool SaveVector(const Eigen::VectorXi& vector, const std::wstring& name);
    static bool SaveVector(const Eigen::VectorXd& vector, const std::wstring& name);

    Eigen::VectorXd m_fc;
    int m_binNumber = 200;
    double m_searchStep = 0.0001;
    int m_numOfDigi = 3;
    int m_rows = 0;
    int m_cols = 0;
    int m_reserved = 0;
    std::vector<double> m_lastThresholds;

private:
    // The three values of the parameter file as its lines gave them; lines
    // counts the lines that matched, in order.
    struct ParamLines {
        int lines = 0;
        int bins = 0;
        double step = 0.0;
        int digits = 0;
    };
    // What identifies one state of the parameter file on disk: a file that
    // is rewritten, replaced, moved or made unreadable differs in one of them.
    struct ParamFileStamp {
        std::string path;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = -1;
        std::int64_t modified = 0;
        std::int64_t changed = 0;
        bool operator==(const ParamFileStamp&) const = default;
    };
    static bool readParamLines(const std::string& path, ParamLines& lines);
    void applyParamLines(const ParamLines& lines);
    void normalise(const Eigen::VectorXd& fc);

    // The parameter file as last read, read again when its stamp changes or
    // when it had changed within a second of that reading (a rewrite in the
    // same tick of the file system's clock keeps the stamp); opened says
    // whether that reading found it readable.
    ParamFileStamp m_paramStamp;
    ParamLines m_paramLines;
    bool m_paramOpened = false;
    // Working images of thresh, kept so that a run on a map of the same size
    // allocates nothing.
    Eigen::MatrixXd m_binary;
    Eigen::MatrixXd m_enlarged;
    // calcThresh's runs of equal map values, with their lengths.
    std::vector<std::pair<double, int>> m_runs;
};
