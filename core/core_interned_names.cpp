#include "core/core_interned_names.h"

#include "core/os/memory.h"

CoreInternedNames *CoreInternedNames::singleton = nullptr;

CoreInternedNames::CoreInternedNames() :
		free_("free"),
		changed("changed"),
		script("script"),
		script_changed("script_changed"),
		_iter_init("_iter_init"),
		_iter_next("_iter_next"),
		_iter_get("_iter_get"),
		get_rid("get_rid"),
		_to_string("_to_string"),
		_custom_features("_custom_features"),
		x("x"),
		y("y"),
		z("z"),
		w("w"),
		r("r"),
		g("g"),
		b("b"),
		a("a"),
		position("position"),
		size("size"),
		end("end"),
		basis("basis"),
		origin("origin"),
		normal("normal"),
		d("d"),
		h("h"),
		s("s"),
		v("v"),
		r8("r8"),
		g8("g8"),
		b8("b8"),
		a8("a8"),
		call("call"),
		call_deferred("call_deferred"),
		bind("bind"),
		notification("notification"),
		property_list_changed("property_list_changed") {
}

void CoreInternedNames::create() {
	if (!singleton) {
		singleton = memnew(CoreInternedNames);
	}
}

void CoreInternedNames::free() {
	if (singleton) {
		memdelete(singleton);
		singleton = nullptr;
	}
}
