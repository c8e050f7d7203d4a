#pragma once

// Tolerances and small enumerations shared by the math value types.

#include "core/typedefs.h"

// Approximate equality and zero tests. A double literal: the float code converts it
// explicitly, so float comparisons use 9.99999975e-06 and double comparisons exactly 1e-5.
#define APPROX_EPSILON 0.00001
// Tolerance of the is-normalized tests (squared length against 1).
#define NORMALIZED_EPSILON 0.001

// Older names of the two tolerances, kept as aliases for code that uses them.
#define CMP_EPSILON APPROX_EPSILON
#define UNIT_EPSILON NORMALIZED_EPSILON

// Rotation orders; the letters name the factors of the matrix product from left to right.
enum class EulerOrder {
	XYZ,
	XZY,
	YXZ,
	YZX,
	ZXY,
	ZYX
};

// Rectangle sides, y growing downwards.
enum Side {
	SIDE_LEFT,
	SIDE_TOP,
	SIDE_RIGHT,
	SIDE_BOTTOM
};

// Orientation of a plane built from three points.
enum ClockDirection {
	CLOCKWISE,
	COUNTERCLOCKWISE,
};
