#include "core/input/input_event.h"

#include "core/error/error_macros.h"
#include "core/input/input_map.h"
#include "core/input/shortcut.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/variant/variant.h"

#include <cmath>

MouseButtonMask mouse_button_to_mask(MouseButton p_button) {
	if (unlikely(p_button == MOUSE_BUTTON_NONE)) {
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"button == MouseButton::NONE\" is true. Returning: MouseButtonMask::NONE");
		return MOUSE_BUTTON_MASK_NONE;
	}
	// A mask holds 32 buttons; an index outside them (a script may set any) has no bit.
	if ((int)p_button < 1 || (int)p_button > 32) {
		return MOUSE_BUTTON_MASK_NONE;
	}
	return (MouseButtonMask)(1u << ((uint32_t)p_button - 1));
}

namespace {

String _tr(const char *p_text) {
	return translate_engine_text(String(p_text));
}

String _itos(int64_t p_value) {
	return String::num_int64(p_value);
}

const char *const _joy_button_descriptions[JOY_BUTTON_SDL_MAX] = {
	"Bottom Action, Sony Cross, Xbox A, Nintendo B",
	"Right Action, Sony Circle, Xbox B, Nintendo A",
	"Left Action, Sony Square, Xbox X, Nintendo Y",
	"Top Action, Sony Triangle, Xbox Y, Nintendo X",
	"Back, Sony Select, Xbox Back, Nintendo -",
	"Guide, Sony PS, Xbox Home",
	"Start, Xbox Menu, Nintendo +",
	"Left Stick, Sony L3, Xbox L/LS",
	"Right Stick, Sony R3, Xbox R/RS",
	"Left Shoulder, Sony L1, Xbox LB",
	"Right Shoulder, Sony R1, Xbox RB",
	"D-pad Up",
	"D-pad Down",
	"D-pad Left",
	"D-pad Right",
	"Xbox Share, PS5 Microphone, Nintendo Capture",
	"Xbox Paddle 1",
	"Xbox Paddle 2",
	"Xbox Paddle 3",
	"Xbox Paddle 4",
	"PS4/5 Touchpad",
};

const char *const _joy_axis_descriptions[JOY_AXIS_MAX] = {
	"Left Stick X-Axis, Joystick 0 X-Axis",
	"Left Stick Y-Axis, Joystick 0 Y-Axis",
	"Right Stick X-Axis, Joystick 1 X-Axis",
	"Right Stick Y-Axis, Joystick 1 Y-Axis",
	"Joystick 2 X-Axis, Left Trigger, Sony L2, Xbox LT",
	"Joystick 2 Y-Axis, Right Trigger, Sony R2, Xbox RT",
	"Joystick 3 X-Axis",
	"Joystick 3 Y-Axis",
	"Joystick 4 X-Axis",
	"Joystick 4 Y-Axis",
};

// Indexed by button index - 1.
const char *const _mouse_button_descriptions[9] = {
	"Left Mouse Button",
	"Right Mouse Button",
	"Middle Mouse Button",
	"Mouse Wheel Up",
	"Mouse Wheel Down",
	"Mouse Wheel Left",
	"Mouse Wheel Right",
	"Mouse Thumb Button 1",
	"Mouse Thumb Button 2",
};

void _write_outputs(bool p_pressed, float p_strength, float p_raw_strength, bool *r_pressed, float *r_strength, float *r_raw_strength) {
	if (r_pressed) {
		*r_pressed = p_pressed;
	}
	if (r_strength) {
		*r_strength = p_strength;
	}
	if (r_raw_strength) {
		*r_raw_strength = p_raw_strength;
	}
}

} // namespace

/* InputEvent */

void InputEvent::set_device(int p_device) {
	device = p_device;
	emit_changed();
}

int InputEvent::get_device() const {
	return device;
}

bool InputEvent::is_action(const StringName &p_action, bool p_exact_match) const {
	InputMap *map = InputMap::get_singleton();
	if (!map) {
		return false;
	}
	return map->event_is_action(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match);
}

bool InputEvent::is_action_pressed(const StringName &p_action, bool p_allow_echo, bool p_exact_match) const {
	InputMap *map = InputMap::get_singleton();
	if (!map) {
		return false;
	}
	bool pressed_state = false;
	const bool valid = map->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, &pressed_state, nullptr, nullptr);
	return valid && pressed_state && (p_allow_echo || !is_echo());
}

bool InputEvent::is_action_released(const StringName &p_action, bool p_exact_match) const {
	InputMap *map = InputMap::get_singleton();
	if (!map) {
		return false;
	}
	bool pressed_state = false;
	const bool valid = map->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, &pressed_state, nullptr, nullptr);
	return valid && !pressed_state;
}

float InputEvent::get_action_strength(const StringName &p_action, bool p_exact_match) const {
	InputMap *map = InputMap::get_singleton();
	if (!map) {
		return 0.0f;
	}
	float strength = 0.0f;
	const bool valid = map->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, nullptr, &strength, nullptr);
	return valid ? strength : 0.0f;
}

float InputEvent::get_action_raw_strength(const StringName &p_action, bool p_exact_match) const {
	InputMap *map = InputMap::get_singleton();
	if (!map) {
		return 0.0f;
	}
	float raw_strength = 0.0f;
	const bool valid = map->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, nullptr, nullptr, &raw_strength);
	return valid ? raw_strength : 0.0f;
}

bool InputEvent::is_canceled() const {
	return canceled;
}

bool InputEvent::is_pressed() const {
	return pressed && !canceled;
}

bool InputEvent::is_released() const {
	return !pressed && !canceled;
}

bool InputEvent::is_echo() const {
	return false;
}

Ref<InputEvent> InputEvent::xformed_by(const Transform2D &, const Vector2 &) const {
	return Ref<InputEvent>(const_cast<InputEvent *>(this));
}

bool InputEvent::match_for_action(const Ref<InputEvent> &, bool, float, bool *, float *, float *) const {
	return false;
}

bool InputEvent::is_match(const Ref<InputEvent> &, bool) const {
	return false;
}

bool InputEvent::is_action_type() const {
	return false;
}

bool InputEvent::accumulate(const Ref<InputEvent> &) {
	return false;
}

int InputEvent::get_event_type() const {
	return TYPE_NONE;
}

void InputEvent::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_device"), &InputEvent::set_device);
	ClassDB::bind_method(D_METHOD("get_device"), &InputEvent::get_device);

	ClassDB::bind_method(D_METHOD("is_action"), &InputEvent::is_action, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("is_action_pressed"), &InputEvent::is_action_pressed, DEFVAL(false), DEFVAL(false));
	ClassDB::bind_method(D_METHOD("is_action_released"), &InputEvent::is_action_released, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_action_strength"), &InputEvent::get_action_strength, DEFVAL(false));

	ClassDB::bind_method(D_METHOD("is_canceled"), &InputEvent::is_canceled);
	ClassDB::bind_method(D_METHOD("is_pressed"), &InputEvent::is_pressed);
	ClassDB::bind_method(D_METHOD("is_released"), &InputEvent::is_released);
	ClassDB::bind_method(D_METHOD("is_echo"), &InputEvent::is_echo);

	ClassDB::bind_method(D_METHOD("as_text"), &InputEvent::as_text);

	ClassDB::bind_method(D_METHOD("is_match"), &InputEvent::is_match, DEFVAL(true));

	ClassDB::bind_method(D_METHOD("is_action_type"), &InputEvent::is_action_type);

	ClassDB::bind_method(D_METHOD("accumulate"), &InputEvent::accumulate);

	ClassDB::bind_method(D_METHOD("xformed_by"), &InputEvent::xformed_by, DEFVAL(Vector2()));

	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "device"), "set_device", "get_device");

	ClassDB::bind_integer_constant(cls, StringName(), "DEVICE_ID_EMULATION", DEVICE_ID_EMULATION);
}

/* InputEventFromWindow */

void InputEventFromWindow::set_window_id(int64_t p_id) {
	window_id = p_id;
	emit_changed();
}

int64_t InputEventFromWindow::get_window_id() const {
	return window_id;
}

void InputEventFromWindow::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_window_id"), &InputEventFromWindow::set_window_id);
	ClassDB::bind_method(D_METHOD("get_window_id"), &InputEventFromWindow::get_window_id);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "window_id"), "set_window_id", "get_window_id");
}

/* InputEventWithModifiers */

bool InputEventWithModifiers::is_apple_system() {
	OS *os = OS::get_singleton();
	if (!os) {
		return false;
	}
	return os->has_feature("macos") || os->has_feature("web_macos") || os->has_feature("web_ios");
}

void InputEventWithModifiers::set_command_or_control_autoremap(bool p_enabled) {
	if (command_or_control_autoremap == p_enabled) {
		return;
	}
	command_or_control_autoremap = p_enabled;
	// The two fields are written directly: their setters refuse while the flag is set.
	if (command_or_control_autoremap) {
		if (is_apple_system()) {
			meta_pressed = true;
			ctrl_pressed = false;
		} else {
			ctrl_pressed = true;
			meta_pressed = false;
		}
	} else {
		ctrl_pressed = false;
		meta_pressed = false;
	}
	notify_property_list_changed();
	emit_changed();
}

bool InputEventWithModifiers::is_command_or_control_autoremap() const {
	return command_or_control_autoremap;
}

bool InputEventWithModifiers::is_command_or_control_pressed() const {
	return is_apple_system() ? meta_pressed : ctrl_pressed;
}

void InputEventWithModifiers::set_shift_pressed(bool p_pressed) {
	shift_pressed = p_pressed;
	emit_changed();
}

bool InputEventWithModifiers::is_shift_pressed() const {
	return shift_pressed;
}

void InputEventWithModifiers::set_alt_pressed(bool p_pressed) {
	alt_pressed = p_pressed;
	emit_changed();
}

bool InputEventWithModifiers::is_alt_pressed() const {
	return alt_pressed;
}

void InputEventWithModifiers::set_ctrl_pressed(bool p_pressed) {
	ERR_FAIL_COND_MSG(command_or_control_autoremap, "Command or Control autoremapping is enabled, cannot set Control directly!");
	ctrl_pressed = p_pressed;
	emit_changed();
}

bool InputEventWithModifiers::is_ctrl_pressed() const {
	return ctrl_pressed;
}

void InputEventWithModifiers::set_meta_pressed(bool p_pressed) {
	ERR_FAIL_COND_MSG(command_or_control_autoremap, "Command or Control autoremapping is enabled, cannot set Meta directly!");
	meta_pressed = p_pressed;
	emit_changed();
}

bool InputEventWithModifiers::is_meta_pressed() const {
	return meta_pressed;
}

void InputEventWithModifiers::copy_modifiers_from(const InputEventWithModifiers *p_other) {
	ERR_FAIL_NULL(p_other);
	set_alt_pressed(p_other->is_alt_pressed());
	set_shift_pressed(p_other->is_shift_pressed());
	set_ctrl_pressed(p_other->is_ctrl_pressed());
	set_meta_pressed(p_other->is_meta_pressed());
}

KeyModifierMask InputEventWithModifiers::get_modifiers_mask() const {
	uint32_t mask = 0;
	if (is_ctrl_pressed()) {
		mask |= KEY_MASK_CTRL;
	}
	if (is_shift_pressed()) {
		mask |= KEY_MASK_SHIFT;
	}
	if (is_alt_pressed()) {
		mask |= KEY_MASK_ALT;
	}
	if (is_meta_pressed()) {
		mask |= KEY_MASK_META;
	}
	if (is_command_or_control_autoremap()) {
		mask |= is_apple_system() ? (uint32_t)KEY_MASK_META : (uint32_t)KEY_MASK_CTRL;
	}
	return (KeyModifierMask)mask;
}

String InputEventWithModifiers::as_text() const {
	Vector<String> mod_names;
	if (is_ctrl_pressed()) {
		mod_names.push_back(key_name_of(KEY_CTRL));
	}
	if (is_shift_pressed()) {
		mod_names.push_back(key_name_of(KEY_SHIFT));
	}
	if (is_alt_pressed()) {
		mod_names.push_back(key_name_of(KEY_ALT));
	}
	if (is_meta_pressed()) {
		mod_names.push_back(key_name_of(KEY_META));
	}
	if (mod_names.is_empty()) {
		return String();
	}
	return String("+").join(mod_names);
}

String InputEventWithModifiers::to_string() {
	return as_text();
}

void InputEventWithModifiers::_validate_property(PropertyInfo &p_property) const {
	if (command_or_control_autoremap) {
		// Cannot be stored or edited while they follow the remapping flag.
		if (p_property.name == "meta_pressed" || p_property.name == "ctrl_pressed") {
			p_property.usage ^= PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR;
		}
	} else if (p_property.name == "command_or_control_autoremap") {
		// Shown but not saved while it is off.
		p_property.usage ^= PROPERTY_USAGE_STORAGE;
	}
}

void InputEventWithModifiers::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_command_or_control_autoremap"), &InputEventWithModifiers::set_command_or_control_autoremap);
	ClassDB::bind_method(D_METHOD("is_command_or_control_autoremap"), &InputEventWithModifiers::is_command_or_control_autoremap);

	ClassDB::bind_method(D_METHOD("is_command_or_control_pressed"), &InputEventWithModifiers::is_command_or_control_pressed);

	ClassDB::bind_method(D_METHOD("set_alt_pressed"), &InputEventWithModifiers::set_alt_pressed);
	ClassDB::bind_method(D_METHOD("is_alt_pressed"), &InputEventWithModifiers::is_alt_pressed);

	ClassDB::bind_method(D_METHOD("set_shift_pressed"), &InputEventWithModifiers::set_shift_pressed);
	ClassDB::bind_method(D_METHOD("is_shift_pressed"), &InputEventWithModifiers::is_shift_pressed);

	ClassDB::bind_method(D_METHOD("set_ctrl_pressed"), &InputEventWithModifiers::set_ctrl_pressed);
	ClassDB::bind_method(D_METHOD("is_ctrl_pressed"), &InputEventWithModifiers::is_ctrl_pressed);

	ClassDB::bind_method(D_METHOD("set_meta_pressed"), &InputEventWithModifiers::set_meta_pressed);
	ClassDB::bind_method(D_METHOD("is_meta_pressed"), &InputEventWithModifiers::is_meta_pressed);

	ClassDB::bind_method(D_METHOD("get_modifiers_mask"), &InputEventWithModifiers::get_modifiers_mask);

	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "command_or_control_autoremap"), "set_command_or_control_autoremap", "is_command_or_control_autoremap");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "alt_pressed"), "set_alt_pressed", "is_alt_pressed");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "shift_pressed"), "set_shift_pressed", "is_shift_pressed");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "ctrl_pressed"), "set_ctrl_pressed", "is_ctrl_pressed");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "meta_pressed"), "set_meta_pressed", "is_meta_pressed");
}

/* InputEventKey */

void InputEventKey::set_pressed(bool p_pressed) {
	pressed = p_pressed;
	emit_changed();
}

void InputEventKey::set_keycode(Key p_keycode) {
	keycode = p_keycode;
	emit_changed();
}

Key InputEventKey::get_keycode() const {
	return keycode;
}

void InputEventKey::set_physical_keycode(Key p_keycode) {
	physical_keycode = p_keycode;
	emit_changed();
}

Key InputEventKey::get_physical_keycode() const {
	return physical_keycode;
}

void InputEventKey::set_key_label(Key p_key_label) {
	key_label = p_key_label;
	emit_changed();
}

Key InputEventKey::get_key_label() const {
	return key_label;
}

void InputEventKey::set_unicode(char32_t p_unicode) {
	unicode = p_unicode;
	emit_changed();
}

char32_t InputEventKey::get_unicode() const {
	return unicode;
}

void InputEventKey::set_location(KeyLocation p_location) {
	location = p_location;
	emit_changed();
}

KeyLocation InputEventKey::get_location() const {
	return location;
}

void InputEventKey::set_echo(bool p_enable) {
	echo = p_enable;
	emit_changed();
}

bool InputEventKey::is_echo() const {
	return echo;
}

Key InputEventKey::get_keycode_with_modifiers() const {
	return keycode | get_modifiers_mask();
}

Key InputEventKey::get_physical_keycode_with_modifiers() const {
	return physical_keycode | get_modifiers_mask();
}

Key InputEventKey::get_key_label_with_modifiers() const {
	return key_label | get_modifiers_mask();
}

static String _join_with_modifiers(const String &p_mods, const String &p_key) {
	if (p_key.is_empty()) {
		return String();
	}
	if (p_mods.is_empty()) {
		return p_key;
	}
	return p_mods + "+" + p_key;
}

String InputEventKey::as_text_physical_keycode() const {
	const String kc = physical_keycode != KEY_NONE ? keycode_get_string(physical_keycode) : "(" + _tr("Unset") + ")";
	return _join_with_modifiers(InputEventWithModifiers::as_text(), kc);
}

String InputEventKey::as_text_keycode() const {
	const String kc = keycode != KEY_NONE ? keycode_get_string(keycode) : "(" + _tr("Unset") + ")";
	return _join_with_modifiers(InputEventWithModifiers::as_text(), kc);
}

String InputEventKey::as_text_key_label() const {
	const String kc = key_label != KEY_NONE ? keycode_get_string(key_label) : "(" + _tr("Unset") + ")";
	return _join_with_modifiers(InputEventWithModifiers::as_text(), kc);
}

String InputEventKey::as_text_location() const {
	switch (location) {
		case KEY_LOCATION_LEFT:
			return "left";
		case KEY_LOCATION_RIGHT:
			return "right";
		default:
			return String();
	}
}

String InputEventKey::as_text() const {
	String kc;
	if (keycode == KEY_NONE && physical_keycode == KEY_NONE && key_label != KEY_NONE) {
		kc = keycode_get_string(key_label) + " (Unicode)";
	} else if (keycode != KEY_NONE) {
		kc = keycode_get_string(keycode);
	} else if (physical_keycode != KEY_NONE) {
		kc = keycode_get_string(physical_keycode) + " (" + _tr("Physical") + ")";
	} else {
		kc = "(" + _tr("Unset") + ")";
	}
	return _join_with_modifiers(InputEventWithModifiers::as_text(), kc);
}

String InputEventKey::to_string() {
	String p = is_pressed() ? "true" : "false";
	String e = is_echo() ? "true" : "false";

	String kc;
	String physical = "false";
	if (keycode == KEY_NONE && physical_keycode == KEY_NONE && unicode != 0) {
		kc = "U+" + String::num_uint64(unicode, 16) + " (" + String::chr(unicode) + ")";
	} else if (keycode != KEY_NONE) {
		kc = _itos(keycode) + " (" + keycode_get_string(keycode) + ")";
	} else if (physical_keycode != KEY_NONE) {
		kc = _itos(physical_keycode) + " (" + keycode_get_string(physical_keycode) + ")";
		physical = "true";
	} else {
		kc = "(" + _tr("Unset") + ")";
	}

	String mods = InputEventWithModifiers::as_text();
	mods = mods.is_empty() ? String("none") : mods;

	String loc = as_text_location();
	loc = loc.is_empty() ? String("unspecified") : loc;

	return vformat("InputEventKey: keycode=%s, mods=%s, physical=%s, location=%s, pressed=%s, echo=%s", kc, mods, physical, loc, p, e);
}

Ref<InputEventKey> InputEventKey::create_reference(Key p_keycode, bool p_physical) {
	Ref<InputEventKey> ie;
	ie.instantiate();
	const Key code = p_keycode & KEY_CODE_MASK;
	if (p_physical) {
		ie->set_physical_keycode(code);
	} else {
		ie->set_keycode(code);
	}

	const uint32_t c = (uint32_t)code;
	if (c <= 0xD7FF || (c >= 0xE000 && c <= 0x10FFFF)) {
		ie->set_unicode((char32_t)c);
	}

	if ((p_keycode & KEY_MASK_SHIFT) != KEY_NONE) {
		ie->set_shift_pressed(true);
	}
	if ((p_keycode & KEY_MASK_ALT) != KEY_NONE) {
		ie->set_alt_pressed(true);
	}
	if ((p_keycode & KEY_MASK_CMD_OR_CTRL) != KEY_NONE) {
		ie->set_command_or_control_autoremap(true);
		if ((p_keycode & KEY_MASK_CTRL) != KEY_NONE || (p_keycode & KEY_MASK_META) != KEY_NONE) {
			WARN_PRINT("Invalid Key Modifiers: Command or Control autoremapping is enabled, Meta and Control values are ignored!");
		}
	} else {
		if ((p_keycode & KEY_MASK_CTRL) != KEY_NONE) {
			ie->set_ctrl_pressed(true);
		}
		if ((p_keycode & KEY_MASK_META) != KEY_NONE) {
			ie->set_meta_pressed(true);
		}
	}
	return ie;
}

bool InputEventKey::_key_match(const InputEventKey *p_other) const {
	if (keycode == KEY_NONE && physical_keycode == KEY_NONE && key_label != KEY_NONE) {
		return key_label == p_other->key_label;
	}
	if (keycode != KEY_NONE) {
		return keycode == p_other->keycode;
	}
	if (physical_keycode != KEY_NONE) {
		if (location != KEY_LOCATION_UNSPECIFIED && location != p_other->location) {
			return false;
		}
		return physical_keycode == p_other->physical_keycode;
	}
	return false;
}

bool InputEventKey::match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	Ref<InputEventKey> key = p_event;
	if (key.is_null()) {
		return false;
	}

	bool match = _key_match(key.ptr());
	const uint32_t action_mask = (uint32_t)get_modifiers_mask();
	const uint32_t key_mask = (uint32_t)key->get_modifiers_mask();
	if (key->is_pressed()) {
		// Extra modifiers on the probe are allowed; missing ones are not.
		match &= (action_mask & key_mask) == action_mask;
	}
	if (p_exact_match) {
		match &= action_mask == key_mask;
	}
	if (match) {
		const bool key_pressed = key->is_pressed();
		const float strength = key_pressed ? 1.0f : 0.0f;
		_write_outputs(key_pressed, strength, strength, r_pressed, r_strength, r_raw_strength);
	}
	return match;
}

bool InputEventKey::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	Ref<InputEventKey> key = p_event;
	if (key.is_null()) {
		return false;
	}
	if (!_key_match(key.ptr())) {
		return false;
	}
	if (p_exact_match) {
		return get_modifiers_mask() == key->get_modifiers_mask();
	}
	return true;
}

void InputEventKey::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_pressed"), &InputEventKey::set_pressed);

	ClassDB::bind_method(D_METHOD("set_keycode"), &InputEventKey::set_keycode);
	ClassDB::bind_method(D_METHOD("get_keycode"), &InputEventKey::get_keycode);

	ClassDB::bind_method(D_METHOD("set_physical_keycode"), &InputEventKey::set_physical_keycode);
	ClassDB::bind_method(D_METHOD("get_physical_keycode"), &InputEventKey::get_physical_keycode);

	ClassDB::bind_method(D_METHOD("set_key_label"), &InputEventKey::set_key_label);
	ClassDB::bind_method(D_METHOD("get_key_label"), &InputEventKey::get_key_label);

	ClassDB::bind_method(D_METHOD("set_unicode"), &InputEventKey::set_unicode);
	ClassDB::bind_method(D_METHOD("get_unicode"), &InputEventKey::get_unicode);

	ClassDB::bind_method(D_METHOD("set_location"), &InputEventKey::set_location);
	ClassDB::bind_method(D_METHOD("get_location"), &InputEventKey::get_location);

	ClassDB::bind_method(D_METHOD("set_echo"), &InputEventKey::set_echo);

	ClassDB::bind_method(D_METHOD("get_keycode_with_modifiers"), &InputEventKey::get_keycode_with_modifiers);
	ClassDB::bind_method(D_METHOD("get_physical_keycode_with_modifiers"), &InputEventKey::get_physical_keycode_with_modifiers);
	ClassDB::bind_method(D_METHOD("get_key_label_with_modifiers"), &InputEventKey::get_key_label_with_modifiers);

	ClassDB::bind_method(D_METHOD("as_text_keycode"), &InputEventKey::as_text_keycode);
	ClassDB::bind_method(D_METHOD("as_text_physical_keycode"), &InputEventKey::as_text_physical_keycode);
	ClassDB::bind_method(D_METHOD("as_text_key_label"), &InputEventKey::as_text_key_label);
	ClassDB::bind_method(D_METHOD("as_text_location"), &InputEventKey::as_text_location);

	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "keycode"), "set_keycode", "get_keycode");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "physical_keycode"), "set_physical_keycode", "get_physical_keycode");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "key_label"), "set_key_label", "get_key_label");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "unicode"), "set_unicode", "get_unicode");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "location", PROPERTY_HINT_ENUM, "Unspecified,Left,Right"), "set_location", "get_location");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "echo"), "set_echo", "is_echo");
}

/* InputEventMouse */

void InputEventMouse::set_button_mask(uint64_t p_mask) {
	button_mask = p_mask;
	emit_changed();
}

uint64_t InputEventMouse::get_button_mask() const {
	return button_mask;
}

void InputEventMouse::set_position(const Vector2 &p_pos) {
	pos = p_pos;
}

Vector2 InputEventMouse::get_position() const {
	return pos;
}

void InputEventMouse::set_global_position(const Vector2 &p_global_pos) {
	global_pos = p_global_pos;
}

Vector2 InputEventMouse::get_global_position() const {
	return global_pos;
}

void InputEventMouse::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_button_mask"), &InputEventMouse::set_button_mask);
	ClassDB::bind_method(D_METHOD("get_button_mask"), &InputEventMouse::get_button_mask);

	ClassDB::bind_method(D_METHOD("set_position"), &InputEventMouse::set_position);
	ClassDB::bind_method(D_METHOD("get_position"), &InputEventMouse::get_position);

	ClassDB::bind_method(D_METHOD("set_global_position"), &InputEventMouse::set_global_position);
	ClassDB::bind_method(D_METHOD("get_global_position"), &InputEventMouse::get_global_position);

	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "button_mask"), "set_button_mask", "get_button_mask");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "position", PROPERTY_HINT_NONE, "suffix:px"), "set_position", "get_position");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "global_position", PROPERTY_HINT_NONE, "suffix:px"), "set_global_position", "get_global_position");
}

/* InputEventMouseButton */

void InputEventMouseButton::set_factor(float p_factor) {
	factor = p_factor;
}

float InputEventMouseButton::get_factor() const {
	return factor;
}

void InputEventMouseButton::set_button_index(MouseButton p_index) {
	button_index = p_index;
	emit_changed();
}

MouseButton InputEventMouseButton::get_button_index() const {
	return button_index;
}

void InputEventMouseButton::set_pressed(bool p_pressed) {
	pressed = p_pressed;
}

void InputEventMouseButton::set_canceled(bool p_canceled) {
	canceled = p_canceled;
}

void InputEventMouseButton::set_double_click(bool p_double_click) {
	double_click = p_double_click;
}

bool InputEventMouseButton::is_double_click() const {
	return double_click;
}

Ref<InputEvent> InputEventMouseButton::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	const Vector2 g = get_global_position();
	const Vector2 l = p_xform.xform(get_position() + p_local_ofs);

	Ref<InputEventMouseButton> mb;
	mb.instantiate();

	mb->set_device(get_device());
	mb->set_window_id(get_window_id());
	mb->copy_modifiers_from(this);

	mb->set_position(l);
	mb->set_global_position(g);

	mb->set_button_mask(get_button_mask());
	mb->set_pressed(pressed);
	mb->set_canceled(canceled);
	mb->set_double_click(double_click);
	mb->set_factor(factor);
	mb->set_button_index(button_index);

	mb->copy_meta_from(this);

	return mb;
}

bool InputEventMouseButton::_button_match(const Ref<InputEvent> &p_event, bool p_exact_match, const InputEventMouseButton **r_other) const {
	Ref<InputEventMouseButton> mb = p_event;
	if (mb.is_null()) {
		return false;
	}
	*r_other = mb.ptr();
	bool match = button_index == mb->button_index;
	const uint32_t action_mask = (uint32_t)get_modifiers_mask();
	const uint32_t button_mask_mods = (uint32_t)mb->get_modifiers_mask();
	if (mb->is_pressed()) {
		match &= (action_mask & button_mask_mods) == action_mask;
	}
	if (p_exact_match) {
		match &= action_mask == button_mask_mods;
	}
	return match;
}

bool InputEventMouseButton::match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	const InputEventMouseButton *other = nullptr;
	if (!_button_match(p_event, p_exact_match, &other)) {
		return false;
	}
	const bool mb_pressed = other->is_pressed();
	const float strength = mb_pressed ? 1.0f : 0.0f;
	_write_outputs(mb_pressed, strength, strength, r_pressed, r_strength, r_raw_strength);
	return true;
}

bool InputEventMouseButton::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	Ref<InputEventMouseButton> mb = p_event;
	if (mb.is_null()) {
		return false;
	}
	return button_index == mb->button_index && (!p_exact_match || get_modifiers_mask() == mb->get_modifiers_mask());
}

String InputEventMouseButton::as_text() const {
	String full_string = InputEventWithModifiers::as_text();
	if (!full_string.is_empty()) {
		full_string += "+";
	}

	const int index = (int)button_index;
	if (index >= 1 && index <= 9) {
		full_string += _tr(_mouse_button_descriptions[index - 1]);
	} else {
		full_string += _tr("Button") + " #" + _itos(index);
	}

	if (double_click) {
		full_string += " (" + _tr("Double Click") + ")";
	}
	return full_string;
}

String InputEventMouseButton::to_string() {
	const int index = (int)button_index;
	String button_string = _itos(index);
	if (index >= 1 && index <= 9) {
		button_string += vformat(" (%s)", _mouse_button_descriptions[index - 1]);
	}

	String mods = InputEventWithModifiers::as_text();
	mods = mods.is_empty() ? String("none") : mods;

	String full_string = vformat("button_index=%s, mods=%s", button_string, mods);
	return vformat("InputEventMouseButton: %s, pressed=%s, canceled=%s, position=(%s), button_mask=%d, double_click=%s", full_string, is_pressed(), canceled, get_position(), (int64_t)get_button_mask(), double_click);
}

void InputEventMouseButton::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_factor"), &InputEventMouseButton::set_factor);
	ClassDB::bind_method(D_METHOD("get_factor"), &InputEventMouseButton::get_factor);

	ClassDB::bind_method(D_METHOD("set_button_index"), &InputEventMouseButton::set_button_index);
	ClassDB::bind_method(D_METHOD("get_button_index"), &InputEventMouseButton::get_button_index);

	ClassDB::bind_method(D_METHOD("set_pressed"), &InputEventMouseButton::set_pressed);
	ClassDB::bind_method(D_METHOD("set_canceled"), &InputEventMouseButton::set_canceled);

	ClassDB::bind_method(D_METHOD("set_double_click"), &InputEventMouseButton::set_double_click);
	ClassDB::bind_method(D_METHOD("is_double_click"), &InputEventMouseButton::is_double_click);

	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "factor"), "set_factor", "get_factor");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "button_index"), "set_button_index", "get_button_index");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "canceled"), "set_canceled", "is_canceled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "double_click"), "set_double_click", "is_double_click");
}

/* InputEventMouseMotion */

void InputEventMouseMotion::set_tilt(const Vector2 &p_tilt) {
	tilt = p_tilt;
}

Vector2 InputEventMouseMotion::get_tilt() const {
	return tilt;
}

void InputEventMouseMotion::set_pressure(float p_pressure) {
	pressure = p_pressure;
}

float InputEventMouseMotion::get_pressure() const {
	return pressure;
}

void InputEventMouseMotion::set_pen_inverted(bool p_inverted) {
	pen_inverted = p_inverted;
}

bool InputEventMouseMotion::get_pen_inverted() const {
	return pen_inverted;
}

void InputEventMouseMotion::set_relative(const Vector2 &p_relative) {
	relative = p_relative;
}

Vector2 InputEventMouseMotion::get_relative() const {
	return relative;
}

void InputEventMouseMotion::set_screen_relative(const Vector2 &p_relative) {
	screen_relative = p_relative;
}

Vector2 InputEventMouseMotion::get_screen_relative() const {
	return screen_relative;
}

void InputEventMouseMotion::set_velocity(const Vector2 &p_velocity) {
	velocity = p_velocity;
}

Vector2 InputEventMouseMotion::get_velocity() const {
	return velocity;
}

void InputEventMouseMotion::set_screen_velocity(const Vector2 &p_velocity) {
	screen_velocity = p_velocity;
}

Vector2 InputEventMouseMotion::get_screen_velocity() const {
	return screen_velocity;
}

Ref<InputEvent> InputEventMouseMotion::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventMouseMotion> mm;
	mm.instantiate();

	mm->set_device(get_device());
	mm->set_window_id(get_window_id());
	mm->copy_modifiers_from(this);

	mm->set_position(p_xform.xform(get_position() + p_local_ofs));
	mm->set_pressure(get_pressure());
	mm->set_pen_inverted(get_pen_inverted());
	mm->set_tilt(get_tilt());
	mm->set_global_position(get_global_position());

	mm->set_button_mask(get_button_mask());
	mm->set_relative(p_xform.basis_xform(get_relative()));
	mm->set_screen_relative(get_screen_relative());
	mm->set_velocity(p_xform.basis_xform(get_velocity()));
	mm->set_screen_velocity(get_screen_velocity());

	mm->copy_meta_from(this);

	return mm;
}

String InputEventMouseMotion::as_text() const {
	return vformat(_tr("Mouse motion at position (%s) with velocity (%s)"), get_position(), get_velocity());
}

String InputEventMouseMotion::to_string() {
	const uint64_t mask = get_button_mask();
	String button_mask_string = _itos((int64_t)mask);

	// Listed in this order whatever the order of the bits.
	static const struct {
		uint64_t bit;
		const char *name;
	} held[] = {
		{ MOUSE_BUTTON_MASK_LEFT, "Left Mouse Button" },
		{ MOUSE_BUTTON_MASK_MIDDLE, "Middle Mouse Button" },
		{ MOUSE_BUTTON_MASK_RIGHT, "Right Mouse Button" },
		{ MOUSE_BUTTON_MASK_MB_XBUTTON1, "Mouse Thumb Button 1" },
		{ MOUSE_BUTTON_MASK_MB_XBUTTON2, "Mouse Thumb Button 2" },
	};
	for (const auto &h : held) {
		if (mask & h.bit) {
			button_mask_string += vformat(" (%s)", h.name);
		}
	}

	String full_string = vformat("button_mask=%s, position=(%s), relative=(%s)", button_mask_string, get_position(), get_relative());
	return vformat("InputEventMouseMotion: %s, velocity=(%s), pressure=%.2f, tilt=(%s), pen_inverted=(%s)", full_string, get_velocity(), get_pressure(), get_tilt(), get_pen_inverted());
}

bool InputEventMouseMotion::accumulate(const Ref<InputEvent> &p_event) {
	Ref<InputEventMouseMotion> motion = p_event;
	if (motion.is_null()) {
		return false;
	}

	if (get_window_id() != motion->get_window_id()) {
		return false;
	}
	if (is_canceled() != motion->is_canceled()) {
		return false;
	}
	if (is_pressed() != motion->is_pressed()) {
		return false;
	}
	if (get_button_mask() != motion->get_button_mask()) {
		return false;
	}
	if (is_shift_pressed() != motion->is_shift_pressed()) {
		return false;
	}
	if (is_ctrl_pressed() != motion->is_ctrl_pressed()) {
		return false;
	}
	if (is_alt_pressed() != motion->is_alt_pressed()) {
		return false;
	}
	if (is_meta_pressed() != motion->is_meta_pressed()) {
		return false;
	}

	set_position(motion->get_position());
	set_global_position(motion->get_global_position());
	set_velocity(motion->get_velocity());
	set_screen_velocity(motion->get_screen_velocity());
	relative += motion->get_relative();
	screen_relative += motion->get_screen_relative();

	return true;
}

void InputEventMouseMotion::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_tilt"), &InputEventMouseMotion::set_tilt);
	ClassDB::bind_method(D_METHOD("get_tilt"), &InputEventMouseMotion::get_tilt);

	ClassDB::bind_method(D_METHOD("set_pressure"), &InputEventMouseMotion::set_pressure);
	ClassDB::bind_method(D_METHOD("get_pressure"), &InputEventMouseMotion::get_pressure);

	ClassDB::bind_method(D_METHOD("set_pen_inverted"), &InputEventMouseMotion::set_pen_inverted);
	ClassDB::bind_method(D_METHOD("get_pen_inverted"), &InputEventMouseMotion::get_pen_inverted);

	ClassDB::bind_method(D_METHOD("set_relative"), &InputEventMouseMotion::set_relative);
	ClassDB::bind_method(D_METHOD("get_relative"), &InputEventMouseMotion::get_relative);

	ClassDB::bind_method(D_METHOD("set_screen_relative"), &InputEventMouseMotion::set_screen_relative);
	ClassDB::bind_method(D_METHOD("get_screen_relative"), &InputEventMouseMotion::get_screen_relative);

	ClassDB::bind_method(D_METHOD("set_velocity"), &InputEventMouseMotion::set_velocity);
	ClassDB::bind_method(D_METHOD("get_velocity"), &InputEventMouseMotion::get_velocity);

	ClassDB::bind_method(D_METHOD("set_screen_velocity"), &InputEventMouseMotion::set_screen_velocity);
	ClassDB::bind_method(D_METHOD("get_screen_velocity"), &InputEventMouseMotion::get_screen_velocity);

	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "tilt"), "set_tilt", "get_tilt");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "pressure"), "set_pressure", "get_pressure");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pen_inverted"), "set_pen_inverted", "get_pen_inverted");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "relative", PROPERTY_HINT_NONE, "suffix:px"), "set_relative", "get_relative");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "screen_relative", PROPERTY_HINT_NONE, "suffix:px"), "set_screen_relative", "get_screen_relative");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "velocity", PROPERTY_HINT_NONE, "suffix:px/s"), "set_velocity", "get_velocity");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "screen_velocity", PROPERTY_HINT_NONE, "suffix:px/s"), "set_screen_velocity", "get_screen_velocity");
}

/* InputEventJoypadMotion */

void InputEventJoypadMotion::set_axis(JoyAxis p_axis) {
	if (unlikely(p_axis < JOY_AXIS_INVALID || p_axis > JOY_AXIS_MAX)) {
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_axis < JoyAxis::INVALID || p_axis > JoyAxis::MAX\" is true.");
		return;
	}
	axis = p_axis;
	emit_changed();
}

JoyAxis InputEventJoypadMotion::get_axis() const {
	return axis;
}

void InputEventJoypadMotion::set_axis_value(float p_value) {
	axis_value = p_value;
	// A NaN value compares false: not pressed.
	pressed = std::fabs(axis_value) >= 0.5f;
	emit_changed();
}

float InputEventJoypadMotion::get_axis_value() const {
	return axis_value;
}

bool InputEventJoypadMotion::match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	Ref<InputEventJoypadMotion> jm = p_event;
	if (jm.is_null()) {
		return false;
	}

	// Matches even in the other direction when not exact: it then reports not pressed.
	bool match = axis == jm->axis;
	if (p_exact_match) {
		match &= (axis_value < 0) == (jm->axis_value < 0);
	}
	if (match) {
		const float jm_abs_axis_value = std::fabs(jm->get_axis_value());
		const bool same_direction = (((axis_value < 0) == (jm->axis_value < 0)) || jm->axis_value == 0);
		const bool pressed_state = same_direction && jm_abs_axis_value >= p_deadzone;
		float strength = 0.0f;
		if (pressed_state) {
			if (p_deadzone == 1.0f) {
				strength = 1.0f;
			} else {
				strength = (jm_abs_axis_value - p_deadzone) / (1.0f - p_deadzone);
				if (strength < 0.0f) {
					strength = 0.0f;
				} else if (strength > 1.0f) {
					strength = 1.0f;
				}
			}
		}
		const float raw_strength = same_direction ? jm_abs_axis_value : 0.0f;
		_write_outputs(pressed_state, strength, raw_strength, r_pressed, r_strength, r_raw_strength);
	}
	return match;
}

bool InputEventJoypadMotion::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	Ref<InputEventJoypadMotion> jm = p_event;
	if (jm.is_null()) {
		return false;
	}
	return axis == jm->axis && (!p_exact_match || ((axis_value < 0) == (jm->axis_value < 0)));
}

String InputEventJoypadMotion::as_text() const {
	const String desc = (axis >= 0 && axis < JOY_AXIS_MAX) ? String(_joy_axis_descriptions[axis]) : _tr("Unknown Joypad Axis");
	return vformat(_tr("Joypad Motion on Axis %d (%s) with Value %.2f"), (int64_t)axis, desc, axis_value);
}

String InputEventJoypadMotion::to_string() {
	return vformat("InputEventJoypadMotion: axis=%d, axis_value=%.2f", (int64_t)axis, axis_value);
}

Ref<InputEventJoypadMotion> InputEventJoypadMotion::create_reference(JoyAxis p_axis, float p_value) {
	Ref<InputEventJoypadMotion> ie;
	ie.instantiate();
	ie->set_axis(p_axis);
	ie->set_axis_value(p_value);
	return ie;
}

void InputEventJoypadMotion::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_axis"), &InputEventJoypadMotion::set_axis);
	ClassDB::bind_method(D_METHOD("get_axis"), &InputEventJoypadMotion::get_axis);

	ClassDB::bind_method(D_METHOD("set_axis_value"), &InputEventJoypadMotion::set_axis_value);
	ClassDB::bind_method(D_METHOD("get_axis_value"), &InputEventJoypadMotion::get_axis_value);

	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "axis"), "set_axis", "get_axis");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "axis_value"), "set_axis_value", "get_axis_value");
}

/* InputEventJoypadButton */

void InputEventJoypadButton::set_button_index(JoyButton p_index) {
	button_index = p_index;
	emit_changed();
}

JoyButton InputEventJoypadButton::get_button_index() const {
	return button_index;
}

void InputEventJoypadButton::set_pressed(bool p_pressed) {
	pressed = p_pressed;
}

void InputEventJoypadButton::set_pressure(float p_pressure) {
	pressure = p_pressure;
}

float InputEventJoypadButton::get_pressure() const {
	return pressure;
}

bool InputEventJoypadButton::match_for_action(const Ref<InputEvent> &p_event, bool, float, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	Ref<InputEventJoypadButton> jb = p_event;
	if (jb.is_null()) {
		return false;
	}
	const bool match = button_index == jb->button_index;
	if (match) {
		const bool jb_pressed = jb->is_pressed();
		const float strength = jb_pressed ? 1.0f : 0.0f;
		_write_outputs(jb_pressed, strength, strength, r_pressed, r_strength, r_raw_strength);
	}
	return match;
}

bool InputEventJoypadButton::is_match(const Ref<InputEvent> &p_event, bool) const {
	Ref<InputEventJoypadButton> button = p_event;
	if (button.is_null()) {
		return false;
	}
	return button_index == button->button_index;
}

String InputEventJoypadButton::as_text() const {
	String text = vformat(_tr("Joypad Button %d"), (int64_t)button_index);

	if (button_index >= 0 && button_index < JOY_BUTTON_SDL_MAX) {
		text += vformat(" (%s)", _joy_button_descriptions[button_index]);
	}

	if (pressure != 0) {
		text += ", " + _tr("Pressure:") + " " + String(Variant(pressure));
	}

	return text;
}

String InputEventJoypadButton::to_string() {
	return vformat("InputEventJoypadButton: button_index=%d, pressed=%s, pressure=%.2f", (int64_t)button_index, is_pressed(), pressure);
}

Ref<InputEventJoypadButton> InputEventJoypadButton::create_reference(JoyButton p_btn_index) {
	Ref<InputEventJoypadButton> ie;
	ie.instantiate();
	ie->set_button_index(p_btn_index);
	return ie;
}

void InputEventJoypadButton::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_button_index"), &InputEventJoypadButton::set_button_index);
	ClassDB::bind_method(D_METHOD("get_button_index"), &InputEventJoypadButton::get_button_index);

	ClassDB::bind_method(D_METHOD("set_pressure"), &InputEventJoypadButton::set_pressure);
	ClassDB::bind_method(D_METHOD("get_pressure"), &InputEventJoypadButton::get_pressure);

	ClassDB::bind_method(D_METHOD("set_pressed"), &InputEventJoypadButton::set_pressed);

	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "button_index"), "set_button_index", "get_button_index");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "pressure"), "set_pressure", "get_pressure");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
}

/* InputEventScreenTouch */

void InputEventScreenTouch::set_index(int p_index) {
	index = p_index;
}

int InputEventScreenTouch::get_index() const {
	return index;
}

void InputEventScreenTouch::set_position(const Vector2 &p_pos) {
	pos = p_pos;
}

Vector2 InputEventScreenTouch::get_position() const {
	return pos;
}

void InputEventScreenTouch::set_pressed(bool p_pressed) {
	pressed = p_pressed;
}

void InputEventScreenTouch::set_canceled(bool p_canceled) {
	canceled = p_canceled;
}

void InputEventScreenTouch::set_double_tap(bool p_double_tap) {
	double_tap = p_double_tap;
}

bool InputEventScreenTouch::is_double_tap() const {
	return double_tap;
}

Ref<InputEvent> InputEventScreenTouch::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventScreenTouch> st;
	st.instantiate();
	st->set_device(get_device());
	st->set_window_id(get_window_id());
	st->set_index(index);
	st->set_position(p_xform.xform(pos + p_local_ofs));
	st->set_pressed(pressed);
	st->set_canceled(canceled);
	st->set_double_tap(double_tap);

	st->copy_meta_from(this);

	return st;
}

String InputEventScreenTouch::as_text() const {
	const String status = canceled ? _tr("canceled") : (pressed ? _tr("touched") : _tr("released"));
	return vformat(_tr("Screen %s at (%s) with %s touch points"), status, pos, _itos(index));
}

String InputEventScreenTouch::to_string() {
	return vformat("InputEventScreenTouch: index=%d, pressed=%s, canceled=%s, position=(%s), double_tap=%s", index, pressed, canceled, pos, double_tap);
}

void InputEventScreenTouch::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_index"), &InputEventScreenTouch::set_index);
	ClassDB::bind_method(D_METHOD("get_index"), &InputEventScreenTouch::get_index);

	ClassDB::bind_method(D_METHOD("set_position"), &InputEventScreenTouch::set_position);
	ClassDB::bind_method(D_METHOD("get_position"), &InputEventScreenTouch::get_position);

	ClassDB::bind_method(D_METHOD("set_pressed"), &InputEventScreenTouch::set_pressed);
	ClassDB::bind_method(D_METHOD("set_canceled"), &InputEventScreenTouch::set_canceled);

	ClassDB::bind_method(D_METHOD("set_double_tap"), &InputEventScreenTouch::set_double_tap);
	ClassDB::bind_method(D_METHOD("is_double_tap"), &InputEventScreenTouch::is_double_tap);

	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "index"), "set_index", "get_index");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "position", PROPERTY_HINT_NONE, "suffix:px"), "set_position", "get_position");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "canceled"), "set_canceled", "is_canceled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "double_tap"), "set_double_tap", "is_double_tap");
}

/* InputEventScreenDrag */

void InputEventScreenDrag::set_index(int p_index) {
	index = p_index;
}

int InputEventScreenDrag::get_index() const {
	return index;
}

void InputEventScreenDrag::set_tilt(const Vector2 &p_tilt) {
	tilt = p_tilt;
}

Vector2 InputEventScreenDrag::get_tilt() const {
	return tilt;
}

void InputEventScreenDrag::set_pressure(float p_pressure) {
	pressure = p_pressure;
}

float InputEventScreenDrag::get_pressure() const {
	return pressure;
}

void InputEventScreenDrag::set_pen_inverted(bool p_inverted) {
	pen_inverted = p_inverted;
}

bool InputEventScreenDrag::get_pen_inverted() const {
	return pen_inverted;
}

void InputEventScreenDrag::set_position(const Vector2 &p_pos) {
	pos = p_pos;
}

Vector2 InputEventScreenDrag::get_position() const {
	return pos;
}

void InputEventScreenDrag::set_relative(const Vector2 &p_relative) {
	relative = p_relative;
}

Vector2 InputEventScreenDrag::get_relative() const {
	return relative;
}

void InputEventScreenDrag::set_screen_relative(const Vector2 &p_relative) {
	screen_relative = p_relative;
}

Vector2 InputEventScreenDrag::get_screen_relative() const {
	return screen_relative;
}

void InputEventScreenDrag::set_velocity(const Vector2 &p_velocity) {
	velocity = p_velocity;
}

Vector2 InputEventScreenDrag::get_velocity() const {
	return velocity;
}

void InputEventScreenDrag::set_screen_velocity(const Vector2 &p_velocity) {
	screen_velocity = p_velocity;
}

Vector2 InputEventScreenDrag::get_screen_velocity() const {
	return screen_velocity;
}

Ref<InputEvent> InputEventScreenDrag::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventScreenDrag> sd;
	sd.instantiate();

	sd->set_device(get_device());
	sd->set_window_id(get_window_id());

	sd->set_index(index);
	sd->set_pressure(get_pressure());
	sd->set_pen_inverted(get_pen_inverted());
	sd->set_tilt(get_tilt());
	sd->set_position(p_xform.xform(pos + p_local_ofs));
	sd->set_relative(p_xform.basis_xform(relative));
	sd->set_screen_relative(screen_relative);
	sd->set_velocity(p_xform.basis_xform(velocity));
	sd->set_screen_velocity(screen_velocity);

	sd->copy_meta_from(this);

	return sd;
}

String InputEventScreenDrag::as_text() const {
	return vformat(_tr("Screen dragged with %s touch points at position (%s) with velocity of (%s)"), _itos(index), pos, velocity);
}

String InputEventScreenDrag::to_string() {
	return vformat("InputEventScreenDrag: index=%d, position=(%s), relative=(%s), velocity=(%s), pressure=%.2f, tilt=(%s), pen_inverted=(%s)", index, pos, relative, velocity, pressure, tilt, pen_inverted);
}

bool InputEventScreenDrag::accumulate(const Ref<InputEvent> &p_event) {
	Ref<InputEventScreenDrag> drag = p_event;
	if (drag.is_null()) {
		return false;
	}
	if (get_index() != drag->get_index()) {
		return false;
	}

	set_position(drag->get_position());
	set_velocity(drag->get_velocity());
	set_screen_velocity(drag->get_screen_velocity());
	relative += drag->get_relative();
	screen_relative += drag->get_screen_relative();

	return true;
}

void InputEventScreenDrag::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_index"), &InputEventScreenDrag::set_index);
	ClassDB::bind_method(D_METHOD("get_index"), &InputEventScreenDrag::get_index);

	ClassDB::bind_method(D_METHOD("set_tilt"), &InputEventScreenDrag::set_tilt);
	ClassDB::bind_method(D_METHOD("get_tilt"), &InputEventScreenDrag::get_tilt);

	ClassDB::bind_method(D_METHOD("set_pressure"), &InputEventScreenDrag::set_pressure);
	ClassDB::bind_method(D_METHOD("get_pressure"), &InputEventScreenDrag::get_pressure);

	ClassDB::bind_method(D_METHOD("set_pen_inverted"), &InputEventScreenDrag::set_pen_inverted);
	ClassDB::bind_method(D_METHOD("get_pen_inverted"), &InputEventScreenDrag::get_pen_inverted);

	ClassDB::bind_method(D_METHOD("set_position"), &InputEventScreenDrag::set_position);
	ClassDB::bind_method(D_METHOD("get_position"), &InputEventScreenDrag::get_position);

	ClassDB::bind_method(D_METHOD("set_relative"), &InputEventScreenDrag::set_relative);
	ClassDB::bind_method(D_METHOD("get_relative"), &InputEventScreenDrag::get_relative);

	ClassDB::bind_method(D_METHOD("set_screen_relative"), &InputEventScreenDrag::set_screen_relative);
	ClassDB::bind_method(D_METHOD("get_screen_relative"), &InputEventScreenDrag::get_screen_relative);

	ClassDB::bind_method(D_METHOD("set_velocity"), &InputEventScreenDrag::set_velocity);
	ClassDB::bind_method(D_METHOD("get_velocity"), &InputEventScreenDrag::get_velocity);

	ClassDB::bind_method(D_METHOD("set_screen_velocity"), &InputEventScreenDrag::set_screen_velocity);
	ClassDB::bind_method(D_METHOD("get_screen_velocity"), &InputEventScreenDrag::get_screen_velocity);

	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "index"), "set_index", "get_index");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "tilt"), "set_tilt", "get_tilt");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "pressure"), "set_pressure", "get_pressure");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pen_inverted"), "set_pen_inverted", "get_pen_inverted");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "position", PROPERTY_HINT_NONE, "suffix:px"), "set_position", "get_position");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "relative", PROPERTY_HINT_NONE, "suffix:px"), "set_relative", "get_relative");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "screen_relative", PROPERTY_HINT_NONE, "suffix:px"), "set_screen_relative", "get_screen_relative");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "velocity", PROPERTY_HINT_NONE, "suffix:px/s"), "set_velocity", "get_velocity");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "screen_velocity", PROPERTY_HINT_NONE, "suffix:px/s"), "set_screen_velocity", "get_screen_velocity");
}

/* InputEventAction */

void InputEventAction::set_action(const StringName &p_action) {
	action = p_action;
}

StringName InputEventAction::get_action() const {
	return action;
}

void InputEventAction::set_pressed(bool p_pressed) {
	pressed = p_pressed;
}

void InputEventAction::set_strength(float p_strength) {
	strength = p_strength < 0.0f ? 0.0f : (p_strength > 1.0f ? 1.0f : p_strength);
	// A NaN strength fails both tests above; keep the field within its range anyway.
	if (std::isnan(strength)) {
		strength = 0.0f;
	}
}

float InputEventAction::get_strength() const {
	return strength;
}

void InputEventAction::set_event_index(int p_index) {
	event_index = p_index;
}

int InputEventAction::get_event_index() const {
	return event_index;
}

bool InputEventAction::has_action_name(const StringName &p_action) const {
	return action == p_action;
}

bool InputEventAction::match_for_action(const Ref<InputEvent> &p_event, bool, float, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	Ref<InputEventAction> act = p_event;
	if (act.is_null()) {
		return false;
	}
	const bool match = action == act->action;
	if (match) {
		const bool act_pressed = act->is_pressed();
		const float s = act_pressed ? 1.0f : 0.0f;
		_write_outputs(act_pressed, s, s, r_pressed, r_strength, r_raw_strength);
	}
	return match;
}

bool InputEventAction::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	if (p_event.is_null()) {
		return false;
	}
	return p_event->is_action(action, p_exact_match);
}

String InputEventAction::as_text() const {
	InputMap *map = InputMap::get_singleton();
	if (!map) {
		return String();
	}
	const List<Ref<InputEvent>> *events = map->action_get_event_list(action);
	if (!events) {
		return String();
	}
	for (const Ref<InputEvent> &E : *events) {
		if (E.is_valid()) {
			return E->as_text();
		}
	}
	return String();
}

String InputEventAction::to_string() {
	String p = is_pressed() ? "true" : "false";
	return vformat("InputEventAction: action=\"%s\", pressed=%s", action, p);
}

void InputEventAction::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_action"), &InputEventAction::set_action);
	ClassDB::bind_method(D_METHOD("get_action"), &InputEventAction::get_action);

	ClassDB::bind_method(D_METHOD("set_pressed"), &InputEventAction::set_pressed);

	ClassDB::bind_method(D_METHOD("set_strength"), &InputEventAction::set_strength);
	ClassDB::bind_method(D_METHOD("get_strength"), &InputEventAction::get_strength);

	ClassDB::bind_method(D_METHOD("set_event_index"), &InputEventAction::set_event_index);
	ClassDB::bind_method(D_METHOD("get_event_index"), &InputEventAction::get_event_index);

	ClassDB::add_property(cls, PropertyInfo(Variant::STRING_NAME, "action", PROPERTY_HINT_INPUT_NAME, "show_builtin,loose_mode"), "set_action", "get_action");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "strength", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_strength", "get_strength");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "event_index", PROPERTY_HINT_RANGE, "-1,31,1"), "set_event_index", "get_event_index");
}

/* InputEventGesture */

void InputEventGesture::set_position(const Vector2 &p_pos) {
	pos = p_pos;
}

Vector2 InputEventGesture::get_position() const {
	return pos;
}

void InputEventGesture::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_position"), &InputEventGesture::set_position);
	ClassDB::bind_method(D_METHOD("get_position"), &InputEventGesture::get_position);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::VECTOR2, "position", PROPERTY_HINT_NONE, "suffix:px"), "set_position", "get_position");
}

/* InputEventMagnifyGesture */

void InputEventMagnifyGesture::set_factor(float p_factor) {
	factor = p_factor;
}

float InputEventMagnifyGesture::get_factor() const {
	return factor;
}

Ref<InputEvent> InputEventMagnifyGesture::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventMagnifyGesture> ev;
	ev.instantiate();

	ev->set_device(get_device());
	ev->set_window_id(get_window_id());
	ev->copy_modifiers_from(this);

	ev->set_position(p_xform.xform(get_position() + p_local_ofs));
	ev->set_factor(factor);

	ev->copy_meta_from(this);

	return ev;
}

String InputEventMagnifyGesture::as_text() const {
	return vformat(_tr("Magnify Gesture at (%s) with factor %s"), get_position(), String::num(factor));
}

String InputEventMagnifyGesture::to_string() {
	return vformat("InputEventMagnifyGesture: factor=%.2f, position=(%s)", factor, get_position());
}

void InputEventMagnifyGesture::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_factor"), &InputEventMagnifyGesture::set_factor);
	ClassDB::bind_method(D_METHOD("get_factor"), &InputEventMagnifyGesture::get_factor);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::FLOAT, "factor"), "set_factor", "get_factor");
}

/* InputEventPanGesture */

void InputEventPanGesture::set_delta(const Vector2 &p_delta) {
	delta = p_delta;
}

Vector2 InputEventPanGesture::get_delta() const {
	return delta;
}

Ref<InputEvent> InputEventPanGesture::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventPanGesture> ev;
	ev.instantiate();

	ev->set_device(get_device());
	ev->set_window_id(get_window_id());
	ev->copy_modifiers_from(this);

	ev->set_position(p_xform.xform(get_position() + p_local_ofs));
	ev->set_delta(delta);

	ev->copy_meta_from(this);

	return ev;
}

String InputEventPanGesture::as_text() const {
	return vformat(_tr("Pan Gesture at (%s) with delta (%s)"), get_position(), delta);
}

String InputEventPanGesture::to_string() {
	return vformat("InputEventPanGesture: delta=(%s), position=(%s)", delta, get_position());
}

void InputEventPanGesture::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_delta"), &InputEventPanGesture::set_delta);
	ClassDB::bind_method(D_METHOD("get_delta"), &InputEventPanGesture::get_delta);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::VECTOR2, "delta"), "set_delta", "get_delta");
}

/* InputEventMIDI */

void InputEventMIDI::set_channel(int p_channel) {
	channel = p_channel;
}

int InputEventMIDI::get_channel() const {
	return channel;
}

void InputEventMIDI::set_message(MIDIMessage p_message) {
	message = p_message;
}

MIDIMessage InputEventMIDI::get_message() const {
	return message;
}

void InputEventMIDI::set_pitch(int p_pitch) {
	pitch = p_pitch;
}

int InputEventMIDI::get_pitch() const {
	return pitch;
}

void InputEventMIDI::set_velocity(int p_velocity) {
	velocity = p_velocity;
}

int InputEventMIDI::get_velocity() const {
	return velocity;
}

void InputEventMIDI::set_instrument(int p_instrument) {
	instrument = p_instrument;
}

int InputEventMIDI::get_instrument() const {
	return instrument;
}

void InputEventMIDI::set_pressure(int p_pressure) {
	pressure = p_pressure;
}

int InputEventMIDI::get_pressure() const {
	return pressure;
}

void InputEventMIDI::set_controller_number(int p_controller_number) {
	controller_number = p_controller_number;
}

int InputEventMIDI::get_controller_number() const {
	return controller_number;
}

void InputEventMIDI::set_controller_value(int p_controller_value) {
	controller_value = p_controller_value;
}

int InputEventMIDI::get_controller_value() const {
	return controller_value;
}

String InputEventMIDI::as_text() const {
	return vformat(_tr("MIDI Input on Channel=%s Message=%s"), _itos(channel), _itos((int64_t)message));
}

String InputEventMIDI::to_string() {
	String ret;
	switch (message) {
		case MIDI_MESSAGE_NOTE_ON:
			ret = vformat("Note On: channel=%d, pitch=%d, velocity=%d", channel, pitch, velocity);
			break;
		case MIDI_MESSAGE_NOTE_OFF:
			ret = vformat("Note Off: channel=%d, pitch=%d, velocity=%d", channel, pitch, velocity);
			break;
		case MIDI_MESSAGE_PITCH_BEND:
			ret = vformat("Pitch Bend: channel=%d, pitch=%d", channel, pitch);
			break;
		case MIDI_MESSAGE_CHANNEL_PRESSURE:
			ret = vformat("Channel Pressure: channel=%d, pressure=%d", channel, pressure);
			break;
		case MIDI_MESSAGE_CONTROL_CHANGE:
			ret = vformat("Control Change: channel=%d, controller_number=%d, controller_value=%d", channel, controller_number, controller_value);
			break;
		default:
			ret = vformat("channel=%d, message=%d, pitch=%d, velocity=%d, pressure=%d, controller_number=%d, controller_value=%d, instrument=%d", channel, (int64_t)message, pitch, velocity, pressure, controller_number, controller_value, instrument);
	}
	return "InputEventMIDI: " + ret;
}

void InputEventMIDI::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_channel"), &InputEventMIDI::set_channel);
	ClassDB::bind_method(D_METHOD("get_channel"), &InputEventMIDI::get_channel);
	ClassDB::bind_method(D_METHOD("set_message"), &InputEventMIDI::set_message);
	ClassDB::bind_method(D_METHOD("get_message"), &InputEventMIDI::get_message);
	ClassDB::bind_method(D_METHOD("set_pitch"), &InputEventMIDI::set_pitch);
	ClassDB::bind_method(D_METHOD("get_pitch"), &InputEventMIDI::get_pitch);
	ClassDB::bind_method(D_METHOD("set_velocity"), &InputEventMIDI::set_velocity);
	ClassDB::bind_method(D_METHOD("get_velocity"), &InputEventMIDI::get_velocity);
	ClassDB::bind_method(D_METHOD("set_instrument"), &InputEventMIDI::set_instrument);
	ClassDB::bind_method(D_METHOD("get_instrument"), &InputEventMIDI::get_instrument);
	ClassDB::bind_method(D_METHOD("set_pressure"), &InputEventMIDI::set_pressure);
	ClassDB::bind_method(D_METHOD("get_pressure"), &InputEventMIDI::get_pressure);
	ClassDB::bind_method(D_METHOD("set_controller_number"), &InputEventMIDI::set_controller_number);
	ClassDB::bind_method(D_METHOD("get_controller_number"), &InputEventMIDI::get_controller_number);
	ClassDB::bind_method(D_METHOD("set_controller_value"), &InputEventMIDI::set_controller_value);
	ClassDB::bind_method(D_METHOD("get_controller_value"), &InputEventMIDI::get_controller_value);

	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "channel"), "set_channel", "get_channel");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "message"), "set_message", "get_message");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "pitch"), "set_pitch", "get_pitch");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "velocity"), "set_velocity", "get_velocity");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "instrument"), "set_instrument", "get_instrument");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "pressure"), "set_pressure", "get_pressure");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "controller_number"), "set_controller_number", "get_controller_number");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "controller_value"), "set_controller_value", "get_controller_value");
}

/* InputEventShortcut */

void InputEventShortcut::set_shortcut(const Ref<Shortcut> &p_shortcut) {
	shortcut = p_shortcut;
	emit_changed();
}

Ref<Shortcut> InputEventShortcut::get_shortcut() {
	return shortcut;
}

String InputEventShortcut::as_text() const {
	ERR_FAIL_COND_V(shortcut.is_null(), "None");
	return vformat(_tr("Input Event with Shortcut=%s"), shortcut->get_as_text());
}

String InputEventShortcut::to_string() {
	ERR_FAIL_COND_V(shortcut.is_null(), "None");
	return vformat("InputEventShortcut: shortcut=%s", shortcut->get_as_text());
}

void InputEventShortcut::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_shortcut"), &InputEventShortcut::set_shortcut);
	ClassDB::bind_method(D_METHOD("get_shortcut"), &InputEventShortcut::get_shortcut);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::OBJECT, "shortcut", PROPERTY_HINT_RESOURCE_TYPE, "Shortcut"), "set_shortcut", "get_shortcut");
}

InputEventShortcut::InputEventShortcut() {
	pressed = true;
}
