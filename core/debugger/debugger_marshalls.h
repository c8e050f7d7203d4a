#pragma once

// The records the script debugger exchanges with a front end, each converted to and from
// one flat Array. deserialize checks every size before it reads, since the Array comes
// from outside the process.

#include "core/input/shortcut.h"
#include "core/object/script_language.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

struct DebuggerMarshalls {
	struct ScriptStackVariable {
		String name;
		Variant value;
		int type = -1;
		int value_type = -1;

		Array serialize(int max_size = 1 << 20); // 1 MiB default.
		bool deserialize(const Array &p_arr);
	};

	struct ScriptStackDump {
		List<ScriptLanguage::ScriptStackEntry> frames;
		ScriptStackDump() {}

		Array serialize();
		bool deserialize(const Array &p_arr);
	};

	struct OutputError {
		int hours = -1;
		int minutes = -1;
		int seconds = -1;
		int milliseconds = -1;
		String source_file;
		String source_function;
		int source_line = -1;
		String error;
		String error_description;
		bool warning = false;
		Vector<ScriptLanguage::ScriptStackEntry> callstack;

		Array serialize();
		bool deserialize(const Array &p_arr);
	};

	// Key events only, as pairs: physical flag, keycode with modifiers.
	static Array serialize_key_shortcut(const Ref<Shortcut> &p_shortcut);
	static Ref<Shortcut> deserialize_key_shortcut(const Array &p_keys);
};
