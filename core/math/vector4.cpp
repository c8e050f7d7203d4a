#include "core/math/vector4.h"

#include "core/string/ustring.h"

Vector4::operator String() const {
	return "(" + String::num_auto(x, true) + ", " + String::num_auto(y, true) + ", " + String::num_auto(z, true) + ", " + String::num_auto(w, true) + ")";
}

Vector4i::operator String() const {
	return "(" + String::num_int64(x) + ", " + String::num_int64(y) + ", " + String::num_int64(z) + ", " + String::num_int64(w) + ")";
}
