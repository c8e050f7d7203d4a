#include "core/variant/variant_call.h"

void register_array_builtin_methods() {}
