#pragma once

#include "sysutil/XMatrix3by3.h"
#include "sysutil/XVector3by1.h"

class MathUtil {
public:
    // Inverts the n x n matrix stored row by row in place (Gauss-Jordan with
    // full pivoting). Returns false, leaving the values unchanged, when the
    // matrix is singular.
    static bool invert(double* values, int n);

    // The rotation that carries a to a2, b to b2 and a x b to a2 x b2; the
    // identity when either pair spans no plane.
    static XMatrix3by3 getRotationMatrix(const XVector3by1& a, const XVector3by1& a2, const XVector3by1& b,
                                         const XVector3by1& b2);
    // The proper rotation between the orthonormal frames built from a, b and
    // from a2, b2.
    static XMatrix3by3 getRotationMatrixByNormalization(const XVector3by1& a, const XVector3by1& a2,
                                                        const XVector3by1& b, const XVector3by1& b2);
};
