#pragma once

// Built-in locale tables (defined in locales.cpp). Each is a list of rows of UTF-8 C strings
// ending with a row whose first column is null. They are read once, when the translation
// server builds its locale maps; nothing else should need them.

// Language code, English name.
extern const char *const language_list[][2];
// English name, four-letter script code (note the column order).
extern const char *const script_list[][2];
// Two-letter country code, English name.
extern const char *const country_names[][2];
// Language, script, default country (may be empty), supported countries separated by commas.
extern const char *const locale_scripts[][4];
// Variant, the language it belongs to.
extern const char *const locale_variants[][2];
// Old language code, current code.
extern const char *const language_renames[][2];
// Old country code, current code.
extern const char *const country_renames[][2];
