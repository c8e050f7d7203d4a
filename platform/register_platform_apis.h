#pragma once

// The script-facing bridges of other platforms, present here so that their scripts load:
// registered once at set-up, torn down at clean-up.
void register_platform_apis();
void unregister_platform_apis();
