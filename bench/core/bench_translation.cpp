#include "bench/core/bench_variant_types.h"
#include "core/string/translation.h"
#include "core/string/translation_po.h"
#include "core/string/translation_server.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

// Message lookups through the translation server's main domain: several loaded
// locales, an exact match (the walk stops early) and a near match (every translation
// is scored, from the comparison cache), and a repeated gettext plural lookup.

static Ref<Translation> make_translation(const String &p_locale, int p_count) {
	Ref<Translation> t;
	t.instantiate();
	t->set_locale(p_locale);
	for (int i = 0; i < p_count; i++) {
		t->add_message(StringName("message " + String::num_int64(i)), StringName(p_locale + " " + String::num_int64(i)));
	}
	return t;
}

static void BM_TranslateThroughServer(benchmark::State &state) {
	bench_ensure_variant_types();
	TranslationServer *ts = memnew(TranslationServer);
	const char *locales[] = { "de", "fr", "es", "pt_BR", "en", "ja", "zh_Hans" };
	for (const char *l : locales) {
		ts->add_translation(make_translation(l, 1000));
	}
	ts->set_locale(state.range(0) == 0 ? "pt_BR" : "pt_PT");
	const StringName message("message 500");
	for (auto _ : state) {
		benchmark::DoNotOptimize(ts->translate(message));
	}
	memdelete(ts);
}
BENCHMARK(BM_TranslateThroughServer)->Arg(0)->Arg(1);

static void BM_PluralLookup(benchmark::State &state) {
	bench_ensure_variant_types();
	Ref<TranslationPO> po;
	po.instantiate();
	po->set_plural_forms_header("Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);");
	Vector<String> forms;
	forms.push_back("one");
	forms.push_back("few");
	forms.push_back("many");
	po->add_plural_message("file", forms);
	const bool vary = state.range(0) != 0;
	int n = 0;
	for (auto _ : state) {
		// A fixed count hits the last-lookup cache; a changing one evaluates the rule.
		benchmark::DoNotOptimize(po->get_plural_message("file", "files", vary ? (n++ % 100) : 5));
	}
}
BENCHMARK(BM_PluralLookup)->Arg(0)->Arg(1);
