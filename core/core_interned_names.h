#pragma once

#include "core/string/string_name.h"

// Names the core classes look up often, interned once at start-up and shared.
class CoreInternedNames {
	static CoreInternedNames *singleton;

public:
	static void create();
	static void free();
	static CoreInternedNames *get_singleton() { return singleton; }

	StringName free_; // "free"
	StringName changed;
	StringName script;
	StringName script_changed;
	StringName _iter_init;
	StringName _iter_next;
	StringName _iter_get;
	StringName get_rid;
	StringName _to_string;
	StringName _custom_features;
	StringName x;
	StringName y;
	StringName z;
	StringName w;
	StringName r;
	StringName g;
	StringName b;
	StringName a;
	StringName position;
	StringName size;
	StringName end;
	StringName basis;
	StringName origin;
	StringName normal;
	StringName d;
	StringName h;
	StringName s;
	StringName v;
	StringName r8;
	StringName g8;
	StringName b8;
	StringName a8;
	StringName call;
	StringName call_deferred;
	StringName bind;
	StringName notification;
	StringName property_list_changed;

	CoreInternedNames();
};
