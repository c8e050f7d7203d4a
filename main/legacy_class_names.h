#pragma once

// Records the legacy class names with the class registry; run right after the scene classes
// are registered.
void register_legacy_class_names();
