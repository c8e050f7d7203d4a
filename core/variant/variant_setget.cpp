#include "core/variant/variant.h"

void register_setget_tables() {}
void clear_member_tables() {}
