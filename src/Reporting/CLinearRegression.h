#pragma once

// Accumulates points for an ordinary least-squares straight line and keeps
// the first and the last x it was given; the growth charts take those two as
// the age range their curves are drawn over. One thread at a time.
class CLinearRegression {
public:
    virtual ~CLinearRegression() = default;

    void AddItem(double x, double y);
    // Clears the sums and the count; the first and last x stay as they were
    // until the next point.
    void Reset();
    // The fitted line at x; 0 without points or when every x is the same.
    double YLookup(double x) const;

    double GetFirstX() const { return m_firstX; }
    double GetLastX() const { return m_lastX; }
    int GetItemCount() const { return m_count; }

private:
    // The first point added while the sum of x was still 0: points at x 0
    // leave the first x following them.
    double m_firstX = 0.0;
    double m_lastX = 0.0;
    double m_sumX = 0.0;
    double m_sumY = 0.0;
    double m_sumXY = 0.0;
    double m_sumXX = 0.0;
    int m_count = 0;
};
