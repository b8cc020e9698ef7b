#pragma once

// Plain functions on dense matrices of doubles, for the polynomial regression
// (least squares) and the panoramic composition (2-D rigid transforms of
// image corners in homogeneous coordinates).
//
// A matrix is a caller-owned row-major array: element (i, j) of a matrix with
// c columns sits at j + i * c. A 2-D transform is 3 x 3 and acts on column
// vectors (x, y, 1). Misuse is reported by a line on the standard output.
// Stateless: any thread, on separate matrices.

void MAT_MakeIdentity(double* matrix, int n);
// Refuses (and prints) an index outside the matrix.
void MAT_SetMatrixElement(int row, int column, int rows, int columns, double* matrix, double value);
// C = A * B for n x n matrices; C must not overlap A or B.
void MAT_MatrixProduct(const double* a, const double* b, int n, double* c);
// out = A * v over the column count; a length that differs is reported, and
// v must still hold at least `columns` values.
void MAT_MatrixVectorProduct(const double* a, int rows, int columns, const double* v, int length, double* out);
// Q = A^T * A (columns x columns); *outSize receives the column count.
void MAT_AT_Times_A(const double* a, int rows, int columns, double* q, int* outSize);
// Writes the inverse of the n x n matrix A to aInv and replaces b by the
// solution of A x = b; A is left as it was. A singular matrix is reported
// and leaves aInv and b unchanged; the result says whether it was inverted.
bool MAT_InvertMatrix(const double* a, int n, double* b, double* aInv);
// Solves the normal equations (A^T A) x = A^T y for the columns unknowns; a
// singular system leaves x unchanged.
void MAT_LeastSquares(const double* a, int rows, int columns, const double* y, double* x);
// [cos, -sin, tx; sin, cos, ty; 0, 0, 1] for an angle in tenths of a degree.
void MAT_GenerateRotationMatrix(double tx, double ty, int angle, double* out);
// product = M1 * M2; the bounding box of the four homogeneous corners mapped
// by the product.
void MAT_Transform(double* maxX, double* minX, double* maxY, double* minY, const double* corner1,
                   const double* corner2, const double* corner3, const double* corner4, const double* m1,
                   const double* m2, double* product);
