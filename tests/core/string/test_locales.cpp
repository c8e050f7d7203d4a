#include "core/string/locale_utils.h"
#include "core/string/locales.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::string utf8(const String &p_str) {
	return std::string(p_str.utf8().get_data());
}

// The translation server builds the tables in its constructor; so does LocaleUtils.
class LocaleTest : public ::testing::Test {
protected:
	LocaleUtils locales;
};

struct StandardizeCase {
	const char *locale;
	const char *standard;
	const char *with_defaults;
};

TEST_F(LocaleTest, Standardize) {
	const StandardizeCase cases[] = {
		// Separators, renames and modifiers.
		{ "pt-BR", "pt_BR", "pt_BR" },
		{ "sr@latin", "sr_Latn", "sr_Latn" },
		{ "sr@cyrillic", "sr_Cyrl", "sr_Cyrl" },
		{ "sr@Latin", "sr_Latn", "sr_Latn" },
		{ "hi@devanagari", "hi_Deva", "hi_Deva" },
		{ "iw_IL", "he_IL", "he_IL" },
		{ "in", "id", "id" },
		{ "en_UK", "en_GB", "en_GB" },
		{ "sr_KV", "sr_XK", "sr_Cyrl_XK" },
		{ "my_BU", "my_MM", "my_MM" },
		{ "no", "nb", "nb" },
		{ "C", "en", "en" },
		// Variants: only in the third or fourth piece or after '@', and only for their language.
		{ "ca_ES_Valencia", "ca_ES_valencia", "ca_ES_valencia" },
		{ "ca@valencia", "ca_valencia", "ca_valencia" },
		{ "es@valencia", "es", "es" },
		{ "ca_valencia", "ca", "ca" },
		{ "ca_ES_valencia_x", "ca_ES_valencia", "ca_ES_valencia" },
		{ "ca_ES_x_valencia", "ca_ES_valencia", "ca_ES_valencia" },
		{ "ca_Latn_ES_VALENCIA", "ca_Latn_ES_valencia", "ca_Latn_ES_valencia" },
		{ "es_ES_tradnl", "es_ES_tradnl", "es_ES_tradnl" },
		{ "tt@iqtelif;cyrillic", "tt_Cyrl_iqtelif", "tt_Cyrl_iqtelif" },
		{ "sr@latin;cyrillic", "sr_Cyrl", "sr_Cyrl" },
		{ "sr@latin@cyrillic", "sr_Latn", "sr_Latn" },
		{ "sr_RS@latin", "sr_Latn_RS", "sr_Latn_RS" },
		// Scripts and countries are recognised by their shape and case only.
		{ "de_Latn_DE", "de_Latn_DE", "de_Latn_DE" },
		{ "xx_Abcd", "xx", "xx" },
		{ "en_us", "en", "en" },
		{ "en_USA", "en", "en" },
		{ "en_latn_US", "en_US", "en_US" },
		{ "EN_US", "EN_US", "EN_US" },
		{ "zh_Hans_Hant", "zh_Hans", "zh_Hans_CN" },
		{ "zh_TW_HK", "zh_HK", "zh_Hant_HK" },
		// Script defaults.
		{ "zh", "zh", "zh_Hans_CN" },
		{ "zh_TW", "zh_TW", "zh_Hant_TW" },
		{ "zh_SG", "zh_SG", "zh_Hans_SG" },
		{ "zh_Hant", "zh_Hant", "zh_Hant_TW" },
		{ "zh_US", "zh_US", "zh_US" },
		{ "sr", "sr", "sr_Cyrl" },
		{ "sr_ME", "sr_ME", "sr_Latn_ME" },
		{ "pa", "pa", "pa_Arab_PK" },
		{ "pa_IN", "pa_IN", "pa_Guru_IN" },
		{ "ff_SN", "ff_SN", "ff_Latn_SN" },
		{ "uz_AF", "uz_AF", "uz_Arab_AF" },
		{ "yue", "yue", "yue_Hans_CN" },
		{ "en", "en", "en" },
		// Degenerate texts.
		{ "", "", "" },
		{ "@latin", "_Latn", "_Latn" },
		{ "_", "", "" },
		{ "__", "", "" },
		{ "@", "", "" },
		{ "--US", "_US", "_US" },
		{ "en__US", "en_US", "en_US" },
	};
	for (const StandardizeCase &c : cases) {
		SCOPED_TRACE(c.locale);
		EXPECT_EQ(utf8(LocaleUtils::standardize_locale(String::utf8(c.locale))), c.standard);
		EXPECT_EQ(utf8(LocaleUtils::standardize_locale(String::utf8(c.locale), true)), c.with_defaults);
	}
}

TEST_F(LocaleTest, StandardFormIsStable) {
	// (A variant without a country is the exception: ca@valencia gives ca_valencia, which gives ca.)
	const char *locales[] = { "pt-BR", "sr@latin", "ca_ES_Valencia", "zh_TW", "iw", "en_UK", "tt_RU@iqtelif", "@latin" };
	for (const char *l : locales) {
		for (bool defaults : { false, true }) {
			const String once = LocaleUtils::standardize_locale(l, defaults);
			EXPECT_EQ(utf8(LocaleUtils::standardize_locale(once, defaults)), utf8(once)) << l;
		}
	}
}

TEST_F(LocaleTest, ParseGivesTheParts) {
	const LocaleParts parts = LocaleUtils::parse_locale("ca-ES@valencia", false);
	EXPECT_EQ(utf8(parts.language), "ca");
	EXPECT_EQ(utf8(parts.script), "");
	EXPECT_EQ(utf8(parts.country), "ES");
	EXPECT_EQ(utf8(parts.variant), "valencia");

	const LocaleParts with_defaults = LocaleUtils::parse_locale("sr_XK", true);
	EXPECT_EQ(utf8(with_defaults.language), "sr");
	EXPECT_EQ(utf8(with_defaults.script), "Cyrl");
	EXPECT_EQ(utf8(with_defaults.country), "XK");
	EXPECT_EQ(utf8(with_defaults.variant), "");
}

TEST_F(LocaleTest, BadTextDoesNotFail) {
	// Odd input is parsed as far as it goes, without reports.
	ErrorCapture capture;
	const char *texts[] = { "\xC3\xA9_\xC3\x89T", "_@;;@", "a_b_c_d_e_f_g", "@@@@", ";", "en_US@", "\xF0\x9F\x98\x80@latin;valencia" };
	for (const char *t : texts) {
		const String s = String::utf8(t);
		LocaleUtils::standardize_locale(s, true);
		locales.compare_locales(s, "en");
		LocaleUtils::get_locale_name(s);
	}
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(utf8(LocaleUtils::standardize_locale(String::utf8("\xF0\x9F\x98\x80@latin;valencia"))), "\xF0\x9F\x98\x80_Latn");
}

TEST_F(LocaleTest, RandomTextsKeepTheInvariants) {
	// Texts built from the characters that matter to parsing, to reach every branch.
	static const char *const atoms[] = { "en", "sr", "zh", "ca", "iw", "C", "US", "UK", "TW", "ES", "Latn", "Hant", "Xxxx", "valencia", "VALENCIA", "latin", "cyrillic", "_", "_", "-", "@", ";", "", "x" };
	const int atom_count = (int)(sizeof(atoms) / sizeof(atoms[0]));
	uint32_t state = 99;
	auto next = [&state](int p_range) {
		state = state * 1664525u + 1013904223u;
		return (int)((state >> 16) % (uint32_t)p_range);
	};
	ErrorCapture capture;
	for (int i = 0; i < 3000; i++) {
		String a;
		String b;
		const int parts = next(7);
		for (int j = 0; j < parts; j++) {
			a += atoms[next(atom_count)];
			b += atoms[next(atom_count)];
		}
		SCOPED_TRACE(utf8(a) + " / " + utf8(b));
		const int score = locales.compare_locales(a, b);
		EXPECT_TRUE(score == 0 || score == 10 || (score >= 2 && score <= 7)) << score;
		EXPECT_EQ(locales.compare_locales(b, a), score);
		EXPECT_EQ(locales.compare_locales(a, a), 10);
		// The text form has at most four parts.
		EXPECT_LE(LocaleUtils::standardize_locale(a, true).split("_").size(), 4);
		LocaleUtils::get_locale_name(a);
	}
	EXPECT_TRUE(capture.empty());
}

struct CompareCase {
	const char *a;
	const char *b;
	int score;
};

TEST_F(LocaleTest, CompareScores) {
	const CompareCase cases[] = {
		{ "en_US", "en_US", 10 },
		{ "zh_TW", "zh_Hant", 10 },
		{ "pt-BR", "pt_BR", 10 },
		{ "iw", "he", 10 },
		{ "en", "en_US", 5 },
		{ "en_US", "en_GB", 4 },
		{ "pt_BR", "es_BR", 0 },
		{ "", "en", 0 },
		{ "zh_CN", "zh_TW", 3 },
		{ "zh_Hans_CN", "zh_Hant_CN", 5 },
		{ "sr_RS", "sr_ME", 3 },
		{ "sr_Latn", "sr_Latn_RS", 6 },
		{ "ca_ES_valencia", "ca_ES", 6 },
		{ "ca_ES_valencia", "ca_FR_valencia", 5 },
		{ "de_DE", "de_Latn_DE", 6 },
		{ "en_Latn_US_x", "en_Latn_US", 10 },
		{ "ca_ES@valencia", "ca_ES_valencia", 10 },
		{ "en", "EN", 0 },
	};
	for (const CompareCase &c : cases) {
		SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
		EXPECT_EQ(locales.compare_locales(c.a, c.b), c.score);
		// The cache key is ordered, but both orders score the same, also when cached.
		EXPECT_EQ(locales.compare_locales(c.b, c.a), c.score);
		EXPECT_EQ(locales.compare_locales(c.a, c.b), c.score);
	}
}

TEST_F(LocaleTest, CompareScoreRange) {
	// Same language: 2 when all three parts differ, 7 when they agree but something is missing.
	EXPECT_EQ(locales.compare_locales("ca_Latn_ES_valencia", "ca_Arab_FR_valencia"), 4);
	EXPECT_EQ(locales.compare_locales("zh_Hans_SG", "zh_Hant_HK"), 3);
	const char *languages[] = { "en", "en_US", "zh", "zh_TW", "sr_ME", "ca_ES_valencia", "pt_BR", "", "x" };
	for (const char *a : languages) {
		for (const char *b : languages) {
			const int score = locales.compare_locales(a, b);
			EXPECT_TRUE(score == 0 || score == 10 || (score >= 2 && score <= 7)) << a << " vs " << b << ": " << score;
		}
	}
}

TEST_F(LocaleTest, CompareCacheBelongsToTheInstance) {
	// A score cached by one instance must not leak into another with rebuilt tables.
	EXPECT_EQ(locales.compare_locales("en", "en_US"), 5);
	LocaleUtils other;
	EXPECT_EQ(other.compare_locales("en", "en_US"), 5);
	EXPECT_EQ(other.compare_locales("en_US", "en"), 5);
}

TEST_F(LocaleTest, Names) {
	struct NameCase {
		const char *locale;
		const char *name;
	};
	const NameCase cases[] = {
		{ "sr_Latn_RS", "Serbian (Latin), Serbia" },
		{ "xx", "xx" },
		{ "en", "English" },
		{ "en_US", "English, United States of America" },
		{ "en-UK", "English, United Kingdom" },
		{ "zh_Hant_TW", "Chinese (Traditional Han), Taiwan" },
		{ "zh_TW", "Chinese, Taiwan" },
		{ "ca_ES_valencia", "Catalan, Spain" },
		{ "nb_NO", "Norwegian Bokmål, Norway" },
		{ "mi_NZ", "Māori, New Zealand" },
		{ "fr_CI", "French, Côte d'Ivoire" },
		{ "xx_Xxxx_QQ", "xx, QQ" },
		{ "de_Tfng", "German (Tifinagh)" },
		{ "@latin", " (Latin)" },
		{ "", "" },
	};
	for (const NameCase &c : cases) {
		SCOPED_TRACE(c.locale);
		EXPECT_EQ(utf8(LocaleUtils::get_locale_name(String::utf8(c.locale))), c.name);
	}

	EXPECT_EQ(utf8(LocaleUtils::get_language_name("qq")), "qq");
	EXPECT_EQ(utf8(LocaleUtils::get_language_name("gwi")), "Gwichʼin");
	EXPECT_EQ(utf8(LocaleUtils::get_language_name("csb")), "Kashubian");
	EXPECT_EQ(utf8(LocaleUtils::get_language_name("ZH")), "ZH");
	EXPECT_EQ(utf8(LocaleUtils::get_script_name("Nshu")), "Nüshu");
	EXPECT_EQ(utf8(LocaleUtils::get_script_name("nshu")), "nshu");
	EXPECT_EQ(utf8(LocaleUtils::get_country_name("AX")), "Åland Islands");
	EXPECT_EQ(utf8(LocaleUtils::get_country_name("UK")), "UK");
}

TEST_F(LocaleTest, TellingNamesAreExact) {
	struct Row {
		const char *code;
		const char *name;
	};
	const Row languages[] = { { "zh", "Chinese" }, { "yue", "Yue Chinese" }, { "cmn", "Mandarin Chinese" }, { "nb", "Norwegian Bokmål" }, { "mi", "Māori" }, { "gwi", "Gwichʼin" }, { "mgo", "Metaʼ" }, { "miq", "Mískito" }, { "pro", "Old Provençal" }, { "vo", "Volapük" }, { "vro", "Võro" }, { "tlh", "Klingon" } };
	const Row scripts[] = { { "Hans", "Simplified Han" }, { "Hant", "Traditional Han" }, { "Latn", "Latin" }, { "Cyrl", "Cyrillic" }, { "Deva", "Devanagari" }, { "Arab", "Arabic" }, { "Guru", "Gurmukhi" }, { "Tfng", "Tifinagh" }, { "Vaii", "Vai" }, { "Nshu", "Nüshu" } };
	const Row countries[] = { { "US", "United States of America" }, { "GB", "United Kingdom" }, { "TW", "Taiwan" }, { "AC", "Ascension Island" }, { "AN", "Netherlands Antilles" }, { "CP", "Clipperton Island" }, { "DG", "Diego Garcia" }, { "EA", "Ceuta and Melilla" }, { "EU", "European Union" }, { "EZ", "Eurozone" }, { "FX", "France, Metropolitan" }, { "IC", "Canary Islands" }, { "TA", "Tristan da Cunha" }, { "XK", "Kosovo" }, { "AX", "Åland Islands" }, { "BL", "St. Barthélemy" }, { "CI", "Côte d'Ivoire" }, { "CW", "Curaçao" }, { "RE", "Réunion" } };
	for (const Row &r : languages) {
		EXPECT_EQ(utf8(LocaleUtils::get_language_name(r.code)), r.name);
	}
	for (const Row &r : scripts) {
		EXPECT_EQ(utf8(LocaleUtils::get_script_name(r.code)), r.name);
	}
	for (const Row &r : countries) {
		EXPECT_EQ(utf8(LocaleUtils::get_country_name(r.code)), r.name);
	}
}

TEST_F(LocaleTest, AllCodeLists) {
	const Vector<String> languages = LocaleUtils::get_all_languages();
	ASSERT_EQ(languages.size(), 615);
	EXPECT_EQ(utf8(languages[0]), "aa");
	EXPECT_EQ(utf8(languages[1]), "ab");
	EXPECT_EQ(utf8(languages[2]), "ace");
	// Table order, not sorted order.
	EXPECT_EQ(utf8(languages[12]), "agr");
	EXPECT_EQ(utf8(languages[614]), "zza");

	const Vector<String> scripts = LocaleUtils::get_all_scripts();
	ASSERT_EQ(scripts.size(), 191);
	EXPECT_EQ(utf8(scripts[0]), "Adlm");
	EXPECT_EQ(utf8(scripts[190]), "Zanb");

	const Vector<String> countries = LocaleUtils::get_all_countries();
	ASSERT_EQ(countries.size(), 261);
	EXPECT_EQ(utf8(countries[0]), "AC");
	EXPECT_EQ(utf8(countries[260]), "ZW");

	// Every listed code is listed once and has a name (some script names equal their code, such as Thai).
	for (const Vector<String> *list : { &languages, &scripts, &countries }) {
		std::set<std::string> seen;
		for (int i = 0; i < list->size(); i++) {
			const String &code = (*list)[i];
			EXPECT_TRUE(seen.insert(utf8(code)).second) << utf8(code);
			const String name = list == &languages ? LocaleUtils::get_language_name(code) : (list == &scripts ? LocaleUtils::get_script_name(code) : LocaleUtils::get_country_name(code));
			EXPECT_FALSE(name.is_empty()) << utf8(code);
			if (list != &scripts) {
				EXPECT_FALSE(name == code) << utf8(code);
			}
		}
	}
}

TEST_F(LocaleTest, RebuildingKeepsTheTables) {
	LocaleUtils::build_locale_tables();
	LocaleUtils::build_locale_tables();
	EXPECT_EQ(LocaleUtils::get_all_languages().size(), 615);
	EXPECT_EQ(LocaleUtils::get_all_scripts().size(), 191);
	EXPECT_EQ(LocaleUtils::get_all_countries().size(), 261);
	EXPECT_EQ(utf8(LocaleUtils::standardize_locale("zh", true)), "zh_Hans_CN");
}

TEST(LocaleTables, RowCounts) {
	struct Count {
		const char *name;
		int rows;
		int expected;
	};
	auto count2 = [](const char *const p_table[][2]) {
		int n = 0;
		while (p_table[n][0] != nullptr) {
			n++;
		}
		return n;
	};
	int scripts_rows = 0;
	while (locale_scripts[scripts_rows][0] != nullptr) {
		scripts_rows++;
	}
	const Count counts[] = {
		{ "language names", count2(language_list), 618 },
		{ "script names", count2(script_list), 191 },
		{ "country names", count2(country_names), 261 },
		{ "script defaults", scripts_rows, 18 },
		{ "variants", count2(locale_variants), 4 },
		{ "language renames", count2(language_renames), 4 },
		{ "country renames", count2(country_renames), 4 },
	};
	for (const Count &c : counts) {
		EXPECT_EQ(c.rows, c.expected) << c.name;
	}
}

} // namespace
