#include "core/debugger/debugger_marshalls.h"

#include "core/debugger/debugger_record_checks.h"

#include "core/input/input_event.h"
#include "core/io/marshalls.h"

Array DebuggerMarshalls::ScriptStackVariable::serialize(int max_size) {
	Array arr;
	arr.push_back(name);
	arr.push_back(type);
	arr.push_back(value.get_type());

	Variant var = value;
	if (value.get_type() == Variant::OBJECT) {
		bool freed = false;
		value.get_validated_object_with_check(freed);
		if (freed) {
			var = Variant();
		}
	}

	int len = 0;
	Error err = encode_variant(var, nullptr, len, false);
	if (err != OK) {
		ERR_PRINT("Failed to encode variant.");
	}

	if (len > max_size) {
		arr.push_back(Variant());
	} else {
		arr.push_back(var);
	}
	return arr;
}

bool DebuggerMarshalls::ScriptStackVariable::deserialize(const Array &p_arr) {
	CHECK_SIZE(p_arr, 4, "ScriptStackVariable");
	name = p_arr[0];
	type = p_arr[1];
	value_type = p_arr[2];
	value = p_arr[3];
	CHECK_END(p_arr, 4, "ScriptStackVariable");
	return true;
}

Array DebuggerMarshalls::ScriptStackDump::serialize() {
	Array arr;
	arr.push_back(frames.size() * 3);
	for (const ScriptLanguage::ScriptStackEntry &frame : frames) {
		arr.push_back(frame.file);
		arr.push_back(frame.line);
		arr.push_back(frame.func);
	}
	return arr;
}

bool DebuggerMarshalls::ScriptStackDump::deserialize(const Array &p_arr) {
	CHECK_SIZE(p_arr, 1, "ScriptStackDump");
	const uint32_t size = (uint32_t)(int64_t)p_arr[0];
	CHECK_SIZE(p_arr, 1 + (uint64_t)size, "ScriptStackDump");
	const uint32_t stack_size = size / 3;
	int idx = 1;
	for (uint32_t i = 0; i < stack_size; i++) {
		ScriptLanguage::ScriptStackEntry frame;
		frame.file = p_arr[idx];
		frame.line = p_arr[idx + 1];
		frame.func = p_arr[idx + 2];
		frames.push_back(frame);
		idx += 3;
	}
	CHECK_END(p_arr, 1 + 3 * (uint64_t)stack_size, "ScriptStackDump");
	return true;
}

Array DebuggerMarshalls::OutputError::serialize() {
	Array arr;
	arr.push_back(hours);
	arr.push_back(minutes);
	arr.push_back(seconds);
	arr.push_back(milliseconds);
	arr.push_back(source_file);
	arr.push_back(source_function);
	arr.push_back(source_line);
	arr.push_back(error);
	arr.push_back(error_description);
	arr.push_back(warning);
	// Unlike a stack dump, an error's stack is sent as file, function, line.
	arr.push_back(callstack.size() * 3);
	for (const ScriptLanguage::ScriptStackEntry &entry : callstack) {
		arr.push_back(entry.file);
		arr.push_back(entry.func);
		arr.push_back(entry.line);
	}
	return arr;
}

bool DebuggerMarshalls::OutputError::deserialize(const Array &p_arr) {
	CHECK_SIZE(p_arr, 11, "OutputError");
	hours = p_arr[0];
	minutes = p_arr[1];
	seconds = p_arr[2];
	milliseconds = p_arr[3];
	source_file = p_arr[4];
	source_function = p_arr[5];
	source_line = p_arr[6];
	error = p_arr[7];
	error_description = p_arr[8];
	warning = p_arr[9];
	const uint32_t stack_size = (uint32_t)(int64_t)p_arr[10];
	CHECK_SIZE(p_arr, 11 + (uint64_t)stack_size, "OutputError");
	callstack.resize(stack_size / 3);
	ScriptLanguage::ScriptStackEntry *w = callstack.ptrw();
	int idx = 11;
	for (uint32_t i = 0; i < stack_size / 3; i++) {
		w[i].file = p_arr[idx];
		w[i].func = p_arr[idx + 1];
		w[i].line = p_arr[idx + 2];
		idx += 3;
	}
	CHECK_END(p_arr, 11 + 3 * (uint64_t)(stack_size / 3), "OutputError");
	return true;
}

Array DebuggerMarshalls::serialize_key_shortcut(const Ref<Shortcut> &p_shortcut) {
	ERR_FAIL_COND_V(p_shortcut.is_null(), Array());
	Array keys;
	const Array events = p_shortcut->get_events();
	for (int i = 0; i < events.size(); i++) {
		const Ref<InputEventKey> kev = events[i];
		ERR_CONTINUE(kev.is_null());
		if (kev->get_physical_keycode() != KEY_NONE) {
			keys.push_back(true);
			keys.push_back((int64_t)kev->get_physical_keycode_with_modifiers());
		} else {
			keys.push_back(false);
			keys.push_back((int64_t)kev->get_keycode_with_modifiers());
		}
	}
	return keys;
}

Ref<Shortcut> DebuggerMarshalls::deserialize_key_shortcut(const Array &p_keys) {
	ERR_FAIL_COND_V(p_keys.size() % 2 != 0, Ref<Shortcut>());

	Array key_events;
	for (int i = 0; i < p_keys.size(); i += 2) {
		ERR_CONTINUE(p_keys[i].get_type() != Variant::BOOL);
		ERR_CONTINUE(p_keys[i + 1].get_type() != Variant::INT);
		key_events.push_back(InputEventKey::create_reference((Key)(int64_t)p_keys[i + 1], (bool)p_keys[i]));
	}
	if (key_events.is_empty()) {
		return Ref<Shortcut>();
	}

	Ref<Shortcut> shortcut;
	shortcut.instantiate();
	shortcut->set_events(key_events);
	return shortcut;
}
