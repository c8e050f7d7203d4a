#include "platform/linux/os_linux.h"

#include "core/templates/hash_set.h"

#include <fontconfig/fontconfig.h>

// Installed fonts through the font configuration: family lists, the file a family name
// resolves to, and the font that can show a given text.

int OS_Linux::font_weight_to_fc(int p_weight) {
	// The CSS weight is first snapped to the named weights, then put on fontconfig's scale.
	static const int BOUNDS[][2] = { { 149, 100 }, { 249, 200 }, { 324, 300 }, { 374, 350 }, { 449, 400 }, { 549, 500 }, { 649, 600 }, { 749, 700 }, { 849, 800 }, { 924, 900 } };
	int weight = 950;
	for (const auto &bound : BOUNDS) {
		if (p_weight <= bound[0]) {
			weight = bound[1];
			break;
		}
	}
	return FcWeightFromOpenType(weight);
}

// Stretch in percent snapped to the nine named widths, which fontconfig counts in percent.
static int _font_width_to_fc(int p_stretch) {
	static const int BOUNDS[][2] = { { 55, FC_WIDTH_ULTRACONDENSED }, { 68, FC_WIDTH_EXTRACONDENSED }, { 80, FC_WIDTH_CONDENSED }, { 92, FC_WIDTH_SEMICONDENSED }, { 105, FC_WIDTH_NORMAL }, { 136, FC_WIDTH_SEMIEXPANDED }, { 143, FC_WIDTH_EXPANDED }, { 161, FC_WIDTH_EXTRAEXPANDED } };
	for (const auto &bound : BOUNDS) {
		if (p_stretch <= bound[0]) {
			return bound[1];
		}
	}
	return FC_WIDTH_ULTRAEXPANDED;
}

// The generic CSS families are aliases of the font configuration itself.
static const char *GENERIC_FAMILIES[] = { "sans-serif", "serif", "monospace", "cursive", "fantasy" };

String OS_Linux::font_family_for(const String &p_name) {
	const String lower = p_name.to_lower();
	for (const char *generic : GENERIC_FAMILIES) {
		if (lower == generic) {
			return generic;
		}
	}
	return p_name;
}

static bool _is_generic_family(const String &p_family) {
	for (const char *generic : GENERIC_FAMILIES) {
		if (p_family == generic) {
			return true;
		}
	}
	return false;
}

Vector<String> OS_Linux::get_system_fonts() const {
	Vector<String> names;
	if (!font_config) {
		return names;
	}
	FcPattern *pattern = FcPatternCreate();
	FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, nullptr);
	FcFontSet *fonts = FcFontList(font_config, pattern, objects);
	HashSet<String> seen;
	for (int i = 0; fonts && i < fonts->nfont; i++) {
		// A family may carry names in several languages; the English one is listed.
		FcChar8 *family = nullptr;
		FcChar8 *chosen = nullptr;
		for (int j = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, j, &family) == FcResultMatch; j++) {
			FcChar8 *lang = nullptr;
			if (!chosen || (FcPatternGetString(fonts->fonts[i], FC_FAMILYLANG, j, &lang) == FcResultMatch && String::utf8((const char *)lang) == "en")) {
				chosen = family;
			}
		}
		if (chosen) {
			const String name = String::utf8((const char *)chosen);
			if (!seen.has(name)) {
				seen.insert(name);
				names.push_back(name);
			}
		}
	}
	if (fonts) {
		FcFontSetDestroy(fonts);
	}
	FcObjectSetDestroy(objects);
	FcPatternDestroy(pattern);
	return names;
}

// A pattern asking for the family in the given style, with the configuration's defaults
// filled in.
static FcPattern *_font_pattern(FcConfig *p_config, const String &p_family, int p_weight, int p_stretch, bool p_italic, FcCharSet *p_charset, const String &p_locale) {
	FcPattern *pattern = FcPatternCreate();
	FcPatternAddString(pattern, FC_FAMILY, (const FcChar8 *)p_family.utf8().get_data());
	FcPatternAddInteger(pattern, FC_WEIGHT, OS_Linux::font_weight_to_fc(p_weight));
	FcPatternAddInteger(pattern, FC_WIDTH, _font_width_to_fc(p_stretch));
	FcPatternAddInteger(pattern, FC_SLANT, p_italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
	if (p_charset) {
		FcPatternAddCharSet(pattern, FC_CHARSET, p_charset);
	}
	if (!p_locale.is_empty()) {
		FcPatternAddString(pattern, FC_LANG, (const FcChar8 *)p_locale.replace("_", "-").utf8().get_data());
	}
	FcConfigSubstitute(p_config, pattern, FcMatchPattern);
	FcDefaultSubstitute(pattern);
	return pattern;
}

String OS_Linux::_font_file_of(void *p_pattern) const {
	FcChar8 *file = nullptr;
	if (FcPatternGetString((FcPattern *)p_pattern, FC_FILE, 0, &file) != FcResultMatch || !file) {
		return String();
	}
	return String::utf8((const char *)file);
}

String OS_Linux::get_system_font_path(const String &p_font_name, int p_weight, int p_stretch, bool p_italic) const {
	if (!font_config || p_font_name.is_empty()) {
		return String();
	}
	const String family = font_family_for(p_font_name);
	FcPattern *pattern = _font_pattern(font_config, family, p_weight, p_stretch, p_italic, nullptr, String());
	FcResult result;
	FcPattern *match = FcFontMatch(font_config, pattern, &result);
	FcPatternDestroy(pattern);
	if (!match) {
		return String();
	}

	// The configuration always offers some font; a named family that is not installed
	// must answer empty rather than with that substitute.
	bool found = _is_generic_family(family);
	FcChar8 *name = nullptr;
	for (int i = 0; !found && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; i++) {
		found = String::utf8((const char *)name).to_lower() == family.to_lower();
	}
	const String path = found ? _font_file_of(match) : String();
	FcPatternDestroy(match);
	return path;
}

Vector<String> OS_Linux::get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale, const String & /*p_script*/, int p_weight, int p_stretch, bool p_italic) const {
	Vector<String> paths;
	if (!font_config || p_text.is_empty()) {
		return paths;
	}
	// The font is chosen for the beginning of the text, as far as it covers it.
	const FcChar32 first = (FcChar32)p_text[0];
	FcCharSet *charset = FcCharSetCreate();
	FcCharSetAddChar(charset, first);
	FcPattern *pattern = _font_pattern(font_config, font_family_for(p_font_name), p_weight, p_stretch, p_italic, charset, p_locale);
	FcCharSetDestroy(charset);

	FcResult result;
	FcFontSet *fonts = FcFontSort(font_config, pattern, FcFalse, nullptr, &result);
	FcPatternDestroy(pattern);
	for (int i = 0; fonts && i < fonts->nfont; i++) {
		FcCharSet *covered = nullptr;
		if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &covered) == FcResultMatch && FcCharSetHasChar(covered, first)) {
			const String path = _font_file_of(fonts->fonts[i]);
			if (!path.is_empty()) {
				paths.push_back(path);
			}
			break;
		}
	}
	if (fonts) {
		FcFontSetDestroy(fonts);
	}
	return paths;
}
