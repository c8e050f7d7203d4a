#include "core/math/vector3.h"

#include "core/string/ustring.h"

Vector3::operator String() const {
	return "(" + String::num_auto(x, true) + ", " + String::num_auto(y, true) + ", " + String::num_auto(z, true) + ")";
}

Vector3i::operator String() const {
	return "(" + String::num_int64(x) + ", " + String::num_int64(y) + ", " + String::num_int64(z) + ")";
}
