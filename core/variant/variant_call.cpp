#include "core/variant/variant.h"

void register_builtin_methods() {}
void unregister_builtin_methods() {}
