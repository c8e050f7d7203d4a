#include "core/variant/variant.h"

void register_all_utility_functions() {}
void unregister_all_utility_functions() {}
