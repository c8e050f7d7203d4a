#include "core/variant/variant.h"

void register_destructors() {}
void unregister_destructors() {}
