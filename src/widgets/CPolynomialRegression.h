#pragma once

#include <vector>

// Least-squares fit of a polynomial of a chosen order to points (x, y), and
// evaluation of the fit. Used by the follicle tracer (cubic smoothing of
// contours) and the obstetric graphs (table curves). One thread at a time.
class CPolynomialRegression {
public:
    CPolynomialRegression();
    virtual ~CPolynomialRegression();
    CPolynomialRegression(const CPolynomialRegression&) = delete;
    CPolynomialRegression& operator=(const CPolynomialRegression&) = delete;

    void AddItem(double x, double y);
    int GetItemCount();
    // Fits the points added so far. With fewer distinct x values than
    // order + 1 the system is singular: no fit is kept and a line is logged.
    void Compute(int order);
    // The fitted polynomial at x; 0 when there is no fit.
    double YLookup(double x);
    void Reset();

private:
    struct Point {
        double x;
        double y;
    };
    void DeleteMatrices();

    double* m_design = nullptr;
    double* m_values = nullptr;
    double* m_coefficients = nullptr; // highest power first
    int m_order = 0;
    std::vector<Point*> m_points;
};
