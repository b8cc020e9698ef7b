/*
 * Does dense row-major matrix arithmetic: products, Gauss-Jordan inversion, least squares, and 2-D
 * transforms of image corners. Element positions come from one index helper, so the layout is
 * defined in a single place. The least-squares solver chains the others: it forms the normal
 * equations with the product functions and hands them to the inversion, which works on a private
 * copy. Results go to arrays the caller has already sized.
 */
#include "commonui/MatrixFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

// Row 1, column 2 of a 3-column matrix gives 2 + 1 * 3 = 5. The casts come before the
// multiplication, so the product is formed in size_t and not in int.
std::size_t index(int row, int column, int columns)
{
    return static_cast<std::size_t>(column) + static_cast<std::size_t>(row) * static_cast<std::size_t>(columns);
}

// Negative dimensions count as 0, so a buffer sized with this comes out empty instead of huge.
std::size_t count(int rows, int columns)
{
    return static_cast<std::size_t>(std::max(rows, 0)) * static_cast<std::size_t>(std::max(columns, 0));
}

// The Gauss-Jordan work matrix [A | b | I], n rows of 2n + 1 columns.
class WorkMatrix {
public:
    // For n = 2 a row has 5 cells: columns 0 and 1 hold A, column 2 holds b, and columns 3 and 4
    // start as the identity and end up as the inverse.
    WorkMatrix(const double* a, const double* b, int n) : m_n(n), m_width(2 * n + 1), m_cells(count(n, 2 * n + 1))
    {
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c)
                at(r, c) = a[index(r, c, n)];
            at(r, n) = b[r];
            at(r, n + 1 + r) = 1.0;
        }
    }

    double& at(int row, int column) { return m_cells[index(row, column, m_width)]; }

    // Clears the target row's entry in the pivot column, applying the same step to b and the
    // identity part. The pivot cell must be non-zero. The factor is taken before the loop because
    // the loop overwrites the cell it comes from.
    void subtractMultiple(int target, int pivot)
    {
        const double factor = at(target, pivot) / at(pivot, pivot);
        for (int c = 0; c < m_width; ++c)
            at(target, c) -= factor * at(pivot, c);
    }

    // A zero pivot is taken from the first lower row that has a non-zero
    // entry in its column; false when there is none (the matrix is singular).
    bool ensurePivot(int pivot)
    {
        if (at(pivot, pivot) != 0.0)
            return true;
        for (int r = pivot + 1; r < m_n; ++r) {
            if (at(r, pivot) != 0.0) {
                // The whole row is swapped, b and identity part included. That only reorders the
                // equations, so the unknowns keep their order and need no swap back at the end.
                for (int c = 0; c < m_width; ++c)
                    std::swap(at(pivot, c), at(r, c));
                return true;
            }
        }
        return false;
    }

private:
    int m_n;
    int m_width;
    std::vector<double> m_cells;
};

void reportSingular()
{
    std::fputs("\nERROR in InvertMatrix(): the matrix is singular !\n", stdout);
}

} // namespace

void MAT_MakeIdentity(double* matrix, int n)
{
    std::fill_n(matrix, count(n, n), 0.0);
    for (int i = 0; i < n; ++i)
        matrix[index(i, i, n)] = 1.0;
}

void MAT_SetMatrixElement(int row, int column, int rows, int columns, double* matrix, double value)
{
    if (row < 0 || row >= rows || column < 0 || column >= columns) {
        std::fputs("\nERROR in SetMatrixElement() !\n", stdout);
        return;
    }
    matrix[index(row, column, columns)] = value;
}

// Each sum is written while later elements still read a and b, which is why c needs its own
// storage.
void MAT_MatrixProduct(const double* a, const double* b, int n, double* c)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double sum = 0.0;
            for (int k = 0; k < n; ++k)
                sum += a[index(i, k, n)] * b[index(k, j, n)];
            c[index(i, j, n)] = sum;
        }
}

void MAT_MatrixVectorProduct(const double* a, int rows, int columns, const double* v, int length, double* out)
{
    if (length != columns)
        std::fputs("\nMatrix vector product incorrect sizes\n", stdout);
    for (int i = 0; i < rows; ++i) {
        double sum = 0.0;
        for (int j = 0; j < columns; ++j)
            sum += a[index(i, j, columns)] * v[j];
        out[i] = sum;
    }
}

// Element (i, j) is the dot product of columns i and j, so q is symmetric. The rows (1, 0), (1,
// 1), (1, 2) give q = [3, 3; 3, 5].
void MAT_AT_Times_A(const double* a, int rows, int columns, double* q, int* outSize)
{
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < columns; ++j) {
            double sum = 0.0;
            for (int r = 0; r < rows; ++r)
                sum += a[index(r, j, columns)] * a[index(r, i, columns)];
            q[index(i, j, columns)] = sum;
        }
    if (outSize)
        *outSize = columns;
}

// With A = [0, 2; 4, 0] and b = (6, 8), the zero pivot swaps the rows, b becomes (2, 3) and aInv
// [0, 0.25; 0.5, 0]. The results are written only after the last singularity test, so a failure
// leaves them untouched. A size of 0 or less fails without a message.
bool MAT_InvertMatrix(const double* a, int n, double* b, double* aInv)
{
    if (n <= 0)
        return false;
    WorkMatrix work(a, b, n);
    for (int p = 0; p < n - 1; ++p) {
        if (!work.ensurePivot(p)) {
            reportSingular();
            return false;
        }
        for (int r = p + 1; r < n; ++r)
            work.subtractMultiple(r, p);
    }
    // The last pivot has no lower row to swap with, so it is tested apart from the loop. For n = 1
    // this is the only test.
    if (work.at(n - 1, n - 1) == 0.0) {
        reportSingular();
        return false;
    }
    // Working from the last row up means that each pivot row has already been cleared to the right
    // of its diagonal when it is subtracted from the rows above.
    for (int p = n - 1; p >= 1; --p)
        for (int r = p - 1; r >= 0; --r)
            work.subtractMultiple(r, p);
    for (int r = 0; r < n; ++r) {
        const double diagonal = work.at(r, r);
        b[r] = work.at(r, n) / diagonal;
        for (int c = 0; c < n; ++c)
            aInv[index(r, c, n)] = work.at(r, n + 1 + c) / diagonal;
    }
    return true;
}

void MAT_LeastSquares(const double* a, int rows, int columns, const double* y, double* x)
{
    std::vector<double> q(count(columns, columns));
    MAT_AT_Times_A(a, rows, columns, q.data(), nullptr);
    std::vector<double> transposed(count(columns, rows));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            transposed[index(c, r, rows)] = a[index(r, c, columns)];
    // Goes in as the right-hand side A^T y and comes back as the solution. With the rows (1, 0),
    // (1, 1), (1, 2) and y = (1, 3, 5) it starts as (9, 13) and ends as (1, 2).
    std::vector<double> z(static_cast<std::size_t>(std::max(columns, 0)));
    MAT_MatrixVectorProduct(transposed.data(), columns, rows, y, rows, z.data());
    std::vector<double> scratch(count(columns, columns));
    if (MAT_InvertMatrix(q.data(), columns, z.data(), scratch.data()))
        std::copy(z.begin(), z.end(), x);
}

void MAT_GenerateRotationMatrix(double tx, double ty, int angle, double* out)
{
    // An angle of 900 is 90 degrees, which takes the point (1, 0) to (tx, ty + 1).
    const double theta = angle * 0.1 * std::numbers::pi / 180.0;
    const double values[9] = {std::cos(theta), -std::sin(theta), tx, std::sin(theta), std::cos(theta), ty, 0, 0, 1};
    std::copy(std::begin(values), std::end(values), out);
}

void MAT_Transform(double* maxX, double* minX, double* maxY, double* minY, const double* corner1,
                   const double* corner2, const double* corner3, const double* corner4, const double* m1,
                   const double* m2, double* product)
{
    // Corners are column vectors, so m2 acts on them first and m1 second.
    MAT_MatrixProduct(m1, m2, 3, product);
    // Start values that the first corner replaces, provided the mapped coordinates lie between
    // -1e8 and 1e8.
    double highX = -1e8, lowX = 1e8, highY = -1e8, lowY = 1e8;
    for (const double* corner : {corner1, corner2, corner3, corner4}) {
        double mapped[3];
        MAT_MatrixVectorProduct(product, 3, 3, corner, 3, mapped);
        highX = std::max(highX, mapped[0]);
        lowX = std::min(lowX, mapped[0]);
        highY = std::max(highY, mapped[1]);
        lowY = std::min(lowY, mapped[1]);
    }
    *maxX = highX;
    *minX = lowX;
    *maxY = highY;
    *minY = lowY;
}
