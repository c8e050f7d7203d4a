// The image code interns names as it works: the name table is set up before any benchmark runs.

#include "core/string/string_name.h"

namespace {

[[maybe_unused]] const bool names_ready = (StringName::setup(), true);

} // namespace
