#pragma once

// Shared set-up of the input tests: the class records of the input classes, an OS whose
// feature set a test can extend (to act as an Apple system), and a counter of "changed"
// notifications.

#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/input/shortcut.h"
#include "core/io/resource.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "tests/core/os/test_os_double.h"

#include <map>
#include <set>
#include <string>

namespace input_test {

inline void register_input_classes() {
	ClassDB::register_class<Resource>();
	ClassDB::register_abstract_class<InputEvent>();
	ClassDB::register_abstract_class<InputEventFromWindow>();
	ClassDB::register_abstract_class<InputEventWithModifiers>();
	ClassDB::register_class<InputEventKey>();
	ClassDB::register_abstract_class<InputEventMouse>();
	ClassDB::register_class<InputEventMouseButton>();
	ClassDB::register_class<InputEventMouseMotion>();
	ClassDB::register_abstract_class<InputEventGesture>();
	ClassDB::register_class<InputEventMagnifyGesture>();
	ClassDB::register_class<InputEventPanGesture>();
	ClassDB::register_class<InputEventScreenTouch>();
	ClassDB::register_class<InputEventScreenDrag>();
	ClassDB::register_class<InputEventJoypadMotion>();
	ClassDB::register_class<InputEventJoypadButton>();
	ClassDB::register_class<InputEventAction>();
	ClassDB::register_class<InputEventMIDI>();
	ClassDB::register_class<InputEventShortcut>();
	ClassDB::register_class<Shortcut>();
	ClassDB::register_class<InputMap>();
	ClassDB::register_class<Input>();
}

// An OS with extra feature tags (e.g. "macos") and environment variables.
class FeatureOS : public TestOS {
public:
	std::set<std::string> features;
	std::map<std::string, std::string> env;
	bool has_platform_feature(const String &p_feature) override {
		return p_feature == "pc" || features.count(p_feature.utf8().get_data()) > 0;
	}
	String get_environment(const String &p_name) const override {
		auto it = env.find(p_name.utf8().get_data());
		return it == env.end() ? String() : String::utf8(it->second.c_str());
	}
};

inline std::string S(const String &p_s) {
	return p_s.utf8().get_data();
}

// Counts the "changed" notifications of one resource.
struct ChangeCounter {
	static inline int count = 0;
	static void _on_changed() { count++; }
	static void watch(Resource *p_resource) {
		count = 0;
		p_resource->connect("changed", callable_mp_static(&ChangeCounter::_on_changed));
	}
};

inline Ref<InputEventKey> key(Key p_code, bool p_pressed = true) {
	Ref<InputEventKey> k = InputEventKey::create_reference(p_code);
	k->set_pressed(p_pressed);
	return k;
}

inline Ref<InputEventJoypadMotion> motion(JoyAxis p_axis, float p_value, int p_device = 0) {
	Ref<InputEventJoypadMotion> m = InputEventJoypadMotion::create_reference(p_axis, p_value);
	m->set_device(p_device);
	return m;
}

inline Ref<InputEventJoypadButton> button(JoyButton p_button, bool p_pressed, int p_device = 0) {
	Ref<InputEventJoypadButton> b = InputEventJoypadButton::create_reference(p_button);
	b->set_pressed(p_pressed);
	b->set_device(p_device);
	return b;
}

} // namespace input_test
