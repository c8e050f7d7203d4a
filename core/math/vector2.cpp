#include "core/math/vector2.h"

#include "core/string/ustring.h"

// Float components print through the real-number text form with ".0" on integral values.

Vector2::operator String() const {
	return "(" + String::num_auto(x, true) + ", " + String::num_auto(y, true) + ")";
}

Vector2i::operator String() const {
	return "(" + String::num_int64(x) + ", " + String::num_int64(y) + ")";
}
