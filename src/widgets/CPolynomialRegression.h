#pragma once

#include <vector>

// Least-squares fit of a polynomial of a chosen order to points (x, y), and
// evaluation of the fit. Used by the follicle tracer (cubic smoothing of
// contours) and the obstetric graphs (table curves). One thread at a time.
//
// The fit is solved by a QR factorisation over x centred on the points' mean
// and scaled into [-1, 1]: the normal equations over raw powers (x^5 of ages
// up to 40 weeks) would square a condition number that is already beyond
// what doubles keep.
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

    std::vector<Point> m_points;
    // Of the centred and scaled x, lowest power first; empty without a fit.
    std::vector<double> m_coefficients;
    double m_centre = 0.0;
    double m_scale = 1.0;
};
