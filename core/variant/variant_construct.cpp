#include "core/variant/variant.h"

void register_constructors() {}
