#include "core/input/input_map.h"

#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "core/input/input.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/variant/dictionary.h"

InputMap *InputMap::singleton = nullptr;
int InputMap::last_id = 1;

namespace {

enum BuiltinEventKind {
	BUILTIN_END,
	BUILTIN_KEY,
	BUILTIN_BUTTON,
	BUILTIN_AXIS,
};

struct BuiltinEvent {
	BuiltinEventKind kind;
	uint32_t code;
	float value;
};

struct BuiltinRow {
	const char *name;
	BuiltinEvent events[4];
};

constexpr uint32_t CMD = KEY_MASK_CMD_OR_CTRL;
constexpr uint32_t SHIFT = KEY_MASK_SHIFT;
constexpr uint32_t ALT = KEY_MASK_ALT;
constexpr uint32_t META = KEY_MASK_META;
constexpr uint32_t CTRL = KEY_MASK_CTRL;

constexpr BuiltinEvent K(uint32_t p_code) {
	return BuiltinEvent{ BUILTIN_KEY, p_code, 0.0f };
}
constexpr BuiltinEvent B(JoyButton p_button) {
	return BuiltinEvent{ BUILTIN_BUTTON, (uint32_t)p_button, 0.0f };
}
constexpr BuiltinEvent A(JoyAxis p_axis, float p_value) {
	return BuiltinEvent{ BUILTIN_AXIS, (uint32_t)p_axis, p_value };
}

// The built-in user-interface actions with their default events, in this order. Rows with
// a ".feature" suffix replace their base row where the system has that feature.
const BuiltinRow _builtin_rows[] = {
	{ "ui_accept", { K(KEY_ENTER), K(KEY_KP_ENTER), K(KEY_SPACE) } },
	{ "ui_select", { B(JOY_BUTTON_Y), K(KEY_SPACE) } },
	{ "ui_cancel", { K(KEY_ESCAPE) } },
	{ "ui_focus_next", { K(KEY_TAB) } },
	{ "ui_focus_prev", { K(SHIFT | KEY_TAB) } },
	{ "ui_left", { K(KEY_LEFT), B(JOY_BUTTON_DPAD_LEFT), A(JOY_AXIS_LEFT_X, -1.0f) } },
	{ "ui_right", { K(KEY_RIGHT), B(JOY_BUTTON_DPAD_RIGHT), A(JOY_AXIS_LEFT_X, 1.0f) } },
	{ "ui_up", { K(KEY_UP), B(JOY_BUTTON_DPAD_UP), A(JOY_AXIS_LEFT_Y, -1.0f) } },
	{ "ui_down", { K(KEY_DOWN), B(JOY_BUTTON_DPAD_DOWN), A(JOY_AXIS_LEFT_Y, 1.0f) } },
	{ "ui_page_up", { K(KEY_PAGEUP) } },
	{ "ui_page_down", { K(KEY_PAGEDOWN) } },
	{ "ui_home", { K(KEY_HOME) } },
	{ "ui_end", { K(KEY_END) } },
	{ "ui_accessibility_drag_and_drop", {} },
	{ "ui_cut", { K(CMD | KEY_X), K(SHIFT | KEY_DELETE) } },
	{ "ui_copy", { K(CMD | KEY_C), K(CMD | KEY_INSERT) } },
	{ "ui_focus_mode", { K(CTRL | KEY_M) } },
	{ "ui_paste", { K(CMD | KEY_V), K(SHIFT | KEY_INSERT) } },
	{ "ui_undo", { K(CMD | KEY_Z) } },
	{ "ui_redo", { K(CMD | SHIFT | KEY_Z), K(CMD | KEY_Y) } },
	{ "ui_text_completion_query", { K(CTRL | KEY_SPACE) } },
	{ "ui_text_completion_accept", { K(SHIFT | KEY_TAB), K(SHIFT | KEY_ENTER), K(SHIFT | KEY_KP_ENTER) } },
	{ "ui_text_completion_replace", { K(KEY_TAB), K(KEY_ENTER), K(KEY_KP_ENTER) } },
	{ "ui_text_newline", { K(KEY_ENTER), K(KEY_KP_ENTER) } },
	{ "ui_text_newline_blank", { K(CMD | KEY_ENTER), K(CMD | KEY_KP_ENTER) } },
	{ "ui_text_newline_above", { K(CMD | SHIFT | KEY_ENTER), K(CMD | SHIFT | KEY_KP_ENTER) } },
	{ "ui_text_indent", { K(KEY_TAB) } },
	{ "ui_text_dedent", { K(SHIFT | KEY_TAB) } },
	{ "ui_text_backspace", { K(KEY_BACKSPACE), K(SHIFT | KEY_BACKSPACE) } },
	{ "ui_text_backspace_word", { K(CMD | KEY_BACKSPACE) } },
	{ "ui_text_backspace_word.macos", { K(ALT | KEY_BACKSPACE) } },
	{ "ui_text_backspace_all_to_left", {} },
	{ "ui_text_backspace_all_to_left.macos", { K(CMD | KEY_BACKSPACE) } },
	{ "ui_text_delete", { K(KEY_DELETE) } },
	{ "ui_text_delete_word", { K(CMD | KEY_DELETE) } },
	{ "ui_text_delete_word.macos", { K(ALT | KEY_DELETE) } },
	{ "ui_text_delete_all_to_right", {} },
	{ "ui_text_delete_all_to_right.macos", { K(CMD | KEY_DELETE) } },
	{ "ui_text_caret_left", { K(KEY_LEFT) } },
	{ "ui_text_caret_word_left", { K(CMD | KEY_LEFT) } },
	{ "ui_text_caret_word_left.macos", { K(ALT | KEY_LEFT) } },
	{ "ui_text_caret_right", { K(KEY_RIGHT) } },
	{ "ui_text_caret_word_right", { K(CMD | KEY_RIGHT) } },
	{ "ui_text_caret_word_right.macos", { K(ALT | KEY_RIGHT) } },
	{ "ui_text_caret_up", { K(KEY_UP) } },
	{ "ui_text_caret_down", { K(KEY_DOWN) } },
	{ "ui_text_caret_line_start", { K(KEY_HOME) } },
	{ "ui_text_caret_line_start.macos", { K(CTRL | KEY_A), K(CMD | KEY_LEFT), K(KEY_HOME) } },
	{ "ui_text_caret_line_end", { K(KEY_END) } },
	{ "ui_text_caret_line_end.macos", { K(CTRL | KEY_E), K(CMD | KEY_RIGHT), K(KEY_END) } },
	{ "ui_text_caret_page_up", { K(KEY_PAGEUP) } },
	{ "ui_text_caret_page_down", { K(KEY_PAGEDOWN) } },
	{ "ui_text_caret_document_start", { K(CMD | KEY_HOME) } },
	{ "ui_text_caret_document_start.macos", { K(CMD | KEY_UP), K(CMD | KEY_HOME) } },
	{ "ui_text_caret_document_end", { K(CMD | KEY_END) } },
	{ "ui_text_caret_document_end.macos", { K(CMD | KEY_DOWN), K(CMD | KEY_END) } },
	{ "ui_text_caret_add_below", { K(CMD | SHIFT | KEY_DOWN) } },
	{ "ui_text_caret_add_below.macos", { K(CMD | SHIFT | KEY_L) } },
	{ "ui_text_caret_add_above", { K(CMD | SHIFT | KEY_UP) } },
	{ "ui_text_caret_add_above.macos", { K(CMD | SHIFT | KEY_O) } },
	{ "ui_text_scroll_up", { K(CMD | KEY_UP) } },
	{ "ui_text_scroll_up.macos", { K(CMD | ALT | KEY_UP) } },
	{ "ui_text_scroll_down", { K(CMD | KEY_DOWN) } },
	{ "ui_text_scroll_down.macos", { K(CMD | ALT | KEY_DOWN) } },
	{ "ui_text_select_all", { K(CMD | KEY_A) } },
	{ "ui_text_select_word_under_caret", { K(ALT | KEY_G) } },
	{ "ui_text_select_word_under_caret.macos", { K(CTRL | META | KEY_G) } },
	{ "ui_text_add_selection_for_next_occurrence", { K(CMD | KEY_D) } },
	{ "ui_text_skip_selection_for_next_occurrence", { K(CMD | ALT | KEY_D) } },
	{ "ui_text_clear_carets_and_selection", { K(KEY_ESCAPE) } },
	{ "ui_text_toggle_insert_mode", { K(KEY_INSERT) } },
	{ "ui_menu", { K(KEY_MENU) } },
	{ "ui_text_submit", { K(KEY_ENTER), K(KEY_KP_ENTER) } },
	{ "ui_unicode_start", { K(CTRL | SHIFT | KEY_U) } },
	{ "ui_graph_duplicate", { K(CMD | KEY_D) } },
	{ "ui_graph_delete", { K(KEY_DELETE) } },
	{ "ui_graph_follow_left", { K(CMD | KEY_LEFT) } },
	{ "ui_graph_follow_left.macos", { K(ALT | KEY_LEFT) } },
	{ "ui_graph_follow_right", { K(CMD | KEY_RIGHT) } },
	{ "ui_graph_follow_right.macos", { K(ALT | KEY_RIGHT) } },
	{ "ui_filedialog_up_one_level", { K(KEY_BACKSPACE) } },
	{ "ui_filedialog_refresh", { K(KEY_F5) } },
	{ "ui_filedialog_show_hidden", { K(KEY_H) } },
	{ "ui_swap_input_direction", { K(CMD | KEY_QUOTELEFT) } },
	{ "ui_colorpicker_delete_preset", { B(JOY_BUTTON_X), K(KEY_DELETE) } },
};

static_assert(sizeof(_builtin_rows) / sizeof(_builtin_rows[0]) == 85, "The built-in action table has 85 rows.");

struct DisplayName {
	const char *name;
	const char *display_name;
};

const DisplayName _builtin_action_display_names[] = {
	{ "ui_accept", "Accept" },
	{ "ui_select", "Select" },
	{ "ui_cancel", "Cancel" },
	{ "ui_focus_next", "Focus Next" },
	{ "ui_focus_prev", "Focus Prev" },
	{ "ui_left", "Left" },
	{ "ui_right", "Right" },
	{ "ui_up", "Up" },
	{ "ui_down", "Down" },
	{ "ui_page_up", "Page Up" },
	{ "ui_page_down", "Page Down" },
	{ "ui_home", "Home" },
	{ "ui_end", "End" },
	{ "ui_accessibility_drag_and_drop", "Accessibility: Keyboard Drag and Drop" },
	{ "ui_cut", "Cut" },
	{ "ui_copy", "Copy" },
	{ "ui_focus_mode", "Toggle Tab Focus Mode" },
	{ "ui_paste", "Paste" },
	{ "ui_undo", "Undo" },
	{ "ui_redo", "Redo" },
	{ "ui_text_completion_query", "Completion Query" },
	{ "ui_text_newline", "New Line" },
	{ "ui_text_newline_blank", "New Blank Line" },
	{ "ui_text_newline_above", "New Line Above" },
	{ "ui_text_indent", "Indent" },
	{ "ui_text_dedent", "Dedent" },
	{ "ui_text_backspace", "Backspace" },
	{ "ui_text_backspace_word", "Backspace Word" },
	{ "ui_text_backspace_word.macos", "Backspace Word" },
	{ "ui_text_backspace_all_to_left", "Backspace all to Left" },
	{ "ui_text_backspace_all_to_left.macos", "Backspace all to Left" },
	{ "ui_text_delete", "Delete" },
	{ "ui_text_delete_word", "Delete Word" },
	{ "ui_text_delete_word.macos", "Delete Word" },
	{ "ui_text_delete_all_to_right", "Delete all to Right" },
	{ "ui_text_delete_all_to_right.macos", "Delete all to Right" },
	{ "ui_text_caret_left", "Caret Left" },
	{ "ui_text_caret_word_left", "Caret Word Left" },
	{ "ui_text_caret_word_left.macos", "Caret Word Left" },
	{ "ui_text_caret_right", "Caret Right" },
	{ "ui_text_caret_word_right", "Caret Word Right" },
	{ "ui_text_caret_word_right.macos", "Caret Word Right" },
	{ "ui_text_caret_up", "Caret Up" },
	{ "ui_text_caret_down", "Caret Down" },
	{ "ui_text_caret_line_start", "Caret Line Start" },
	{ "ui_text_caret_line_start.macos", "Caret Line Start" },
	{ "ui_text_caret_line_end", "Caret Line End" },
	{ "ui_text_caret_line_end.macos", "Caret Line End" },
	{ "ui_text_caret_page_up", "Caret Page Up" },
	{ "ui_text_caret_page_down", "Caret Page Down" },
	{ "ui_text_caret_document_start", "Caret Document Start" },
	{ "ui_text_caret_document_start.macos", "Caret Document Start" },
	{ "ui_text_caret_document_end", "Caret Document End" },
	{ "ui_text_caret_document_end.macos", "Caret Document End" },
	{ "ui_text_caret_add_below", "Caret Add Below" },
	{ "ui_text_caret_add_below.macos", "Caret Add Below" },
	{ "ui_text_caret_add_above", "Caret Add Above" },
	{ "ui_text_caret_add_above.macos", "Caret Add Above" },
	{ "ui_text_scroll_up", "Scroll Up" },
	{ "ui_text_scroll_up.macos", "Scroll Up" },
	{ "ui_text_scroll_down", "Scroll Down" },
	{ "ui_text_scroll_down.macos", "Scroll Down" },
	{ "ui_text_select_all", "Select All" },
	{ "ui_text_select_word_under_caret", "Select Word Under Caret" },
	{ "ui_text_add_selection_for_next_occurrence", "Add Selection for Next Occurrence" },
	{ "ui_text_skip_selection_for_next_occurrence", "Skip Selection for Next Occurrence" },
	{ "ui_text_clear_carets_and_selection", "Clear Carets and Selection" },
	{ "ui_text_toggle_insert_mode", "Toggle Insert Mode" },
	{ "ui_text_submit", "Submit Text" },
	{ "ui_unicode_start", "Start Unicode Character Input" },
	{ "ui_graph_duplicate", "Duplicate Nodes" },
	{ "ui_graph_delete", "Delete Nodes" },
	{ "ui_graph_follow_left", "Follow Input Port Connection" },
	{ "ui_graph_follow_right", "Follow Output Port Connection" },
	{ "ui_filedialog_up_one_level", "Go Up One Level" },
	{ "ui_filedialog_refresh", "Refresh" },
	{ "ui_filedialog_show_hidden", "Show Hidden" },
	{ "ui_swap_input_direction", "Swap Input Direction" },
	{ "ui_colorpicker_delete_preset", "ColorPicker: Delete Preset" },
};

static_assert(sizeof(_builtin_action_display_names) / sizeof(_builtin_action_display_names[0]) == 79, "The display-name list has 79 pairs.");

bool _has_feature(const String &p_feature) {
	OS *os = OS::get_singleton();
	return os && os->has_feature(p_feature);
}

} // namespace

InputMap::InputMap() {
	ERR_FAIL_COND_MSG(singleton, "Singleton in InputMap already exists.");
	singleton = this;
}

InputMap::~InputMap() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

String InputMap::make_missing_action_message(const StringName &p_action) const {
	String ret = vformat("The InputMap action \"%s\" doesn't exist.", p_action);

	float closest_similarity = 0.0f;
	String closest_action;
	for (const KeyValue<StringName, Action> &kv : input_map) {
		const float similarity = String(kv.key).similarity(p_action);
		if (similarity > closest_similarity) {
			closest_action = kv.key;
			closest_similarity = similarity;
		}
	}

	if (closest_similarity >= 0.4f) {
		ret += vformat(" Did you mean \"%s\"?", closest_action);
	}
	return ret;
}

bool InputMap::has_action(const StringName &p_action) const {
	return input_map.has(p_action);
}

List<StringName> InputMap::get_actions() const {
	List<StringName> actions;
	for (const KeyValue<StringName, Action> &E : input_map) {
		actions.push_back(E.key);
	}
	return actions;
}

TypedArray<StringName> InputMap::_get_actions() {
	TypedArray<StringName> ret;
	for (const KeyValue<StringName, Action> &E : input_map) {
		ret.push_back(E.key);
	}
	return ret;
}

void InputMap::add_action(const StringName &p_action, float p_deadzone) {
	ERR_FAIL_COND_MSG(input_map.has(p_action), vformat("InputMap already has action \"%s\".", String(p_action)));
	Action action;
	action.id = last_id;
	action.deadzone = p_deadzone;
	input_map[p_action] = action;
	last_id++;
}

void InputMap::_add_action_bind_compat(const StringName &p_action, float p_deadzone) {
	add_action(p_action, p_deadzone);
}

void InputMap::erase_action(const StringName &p_action) {
	ERR_FAIL_COND_MSG(!input_map.has(p_action), make_missing_action_message(p_action));
	input_map.erase(p_action);
}

float InputMap::action_get_deadzone(const StringName &p_action) {
	ERR_FAIL_COND_V_MSG(!input_map.has(p_action), 0.0f, make_missing_action_message(p_action));
	return input_map[p_action].deadzone;
}

void InputMap::action_set_deadzone(const StringName &p_action, float p_deadzone) {
	ERR_FAIL_COND_MSG(!input_map.has(p_action), make_missing_action_message(p_action));
	input_map[p_action].deadzone = p_deadzone;
}

List<Ref<InputEvent>>::Element *InputMap::_find_event(Action &p_action, const Ref<InputEvent> &p_event, bool p_exact_match, bool *r_pressed, float *r_strength, float *r_raw_strength, int *r_event_index) const {
	ERR_FAIL_COND_V(p_event.is_null(), nullptr);

	int i = 0;
	for (List<Ref<InputEvent>>::Element *E = p_action.inputs.front(); E; E = E->next()) {
		const int device = E->get()->get_device();
		// Entries of another device are skipped but still counted.
		if (device == InputEvent::DEVICE_ID_EMULATION || device == p_event->get_device()) {
			if (E->get()->match_for_action(p_event, p_exact_match, p_action.deadzone, r_pressed, r_strength, r_raw_strength)) {
				if (r_event_index) {
					*r_event_index = i;
				}
				return E;
			}
		}
		i++;
	}
	return nullptr;
}

void InputMap::action_add_event(const StringName &p_action, const Ref<InputEvent> &p_event) {
	ERR_FAIL_COND_MSG(p_event.is_null(), "It's not a reference to a valid InputEvent object.");
	ERR_FAIL_COND_MSG(!input_map.has(p_action), make_missing_action_message(p_action));
	if (_find_event(input_map[p_action], p_event, true)) {
		return; // Already added.
	}
	input_map[p_action].inputs.push_back(p_event);
}

bool InputMap::action_has_event(const StringName &p_action, const Ref<InputEvent> &p_event) {
	ERR_FAIL_COND_V_MSG(!input_map.has(p_action), false, make_missing_action_message(p_action));
	return (_find_event(input_map[p_action], p_event, true) != nullptr);
}

void InputMap::action_erase_event(const StringName &p_action, const Ref<InputEvent> &p_event) {
	ERR_FAIL_COND_MSG(!input_map.has(p_action), make_missing_action_message(p_action));

	List<Ref<InputEvent>>::Element *E = _find_event(input_map[p_action], p_event, true);
	if (E) {
		input_map[p_action].inputs.erase(E);

		// The event that held the action can no longer release it.
		Input *input = Input::get_singleton();
		if (input && input->is_action_pressed(p_action)) {
			input->action_release(p_action);
		}
	}
}

void InputMap::action_erase_events(const StringName &p_action) {
	ERR_FAIL_COND_MSG(!input_map.has(p_action), make_missing_action_message(p_action));
	input_map[p_action].inputs.clear();
}

TypedArray<InputEvent> InputMap::_action_get_events(const StringName &p_action) {
	TypedArray<InputEvent> ret;
	const List<Ref<InputEvent>> *al = action_get_event_list(p_action);
	if (al) {
		for (const Ref<InputEvent> &E : *al) {
			ret.push_back(E);
		}
	}
	return ret;
}

const List<Ref<InputEvent>> *InputMap::action_get_event_list(const StringName &p_action) {
	HashMap<StringName, Action>::Iterator E = input_map.find(p_action);
	if (!E) {
		return nullptr;
	}
	return &E->value.inputs;
}

bool InputMap::event_is_action(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match) const {
	return event_get_action_status(p_event, p_action, p_exact_match);
}

int InputMap::event_get_action_index(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match) const {
	int index = -1;
	const bool valid = event_get_action_status(p_event, p_action, p_exact_match, nullptr, nullptr, nullptr, &index);
	return valid ? index : -1;
}

bool InputMap::event_get_action_status(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match, bool *r_pressed, float *r_strength, float *r_raw_strength, int *r_event_index) const {
	HashMap<StringName, Action>::Iterator E = input_map.find(p_action);
	ERR_FAIL_COND_V_MSG(!E, false, make_missing_action_message(p_action));

	Ref<InputEventAction> input_event_action = p_event;
	if (input_event_action.is_valid()) {
		const bool pressed = input_event_action->is_pressed();
		if (r_pressed != nullptr) {
			*r_pressed = pressed;
		}
		if (r_strength != nullptr) {
			*r_strength = pressed ? input_event_action->get_strength() : 0.0f;
		}
		if (r_raw_strength != nullptr) {
			*r_raw_strength = pressed ? input_event_action->get_strength() : 0.0f;
		}
		if (r_event_index != nullptr) {
			// Without an index of its own the action event takes the slot past the last event.
			const int event_index = input_event_action->get_event_index();
			*r_event_index = event_index >= 0 ? event_index : E->value.inputs.size();
		}
		return input_event_action->get_action() == p_action;
	}

	return _find_event(E->value, p_event, p_exact_match, r_pressed, r_strength, r_raw_strength, r_event_index) != nullptr;
}

const HashMap<StringName, InputMap::Action> &InputMap::get_action_table() const {
	return input_map;
}

void InputMap::load_from_project_settings() {
	input_map.clear();

	ProjectSettings *settings = ProjectSettings::get_singleton();
	ERR_FAIL_NULL(settings);

	List<PropertyInfo> pinfo;
	settings->get_property_list(&pinfo);

	for (const PropertyInfo &pi : pinfo) {
		if (!pi.name.begins_with("input/")) {
			continue;
		}

		const String name = pi.name.substr(pi.name.find_char('/') + 1);

		const Variant value = settings->get_setting_with_override(pi.name);
		const Dictionary action = value.get_type() == Variant::DICTIONARY ? Dictionary(value) : Dictionary();
		const float deadzone = action.has("deadzone") ? (float)action["deadzone"] : DEFAULT_DEADZONE;
		const Variant events_value = action.get("events", Array());
		const Array events = events_value.get_type() == Variant::ARRAY ? Array(events_value) : Array();

		add_action(name, deadzone);
		for (int i = 0; i < events.size(); i++) {
			Ref<InputEvent> event = events[i];
			if (event.is_null()) {
				continue;
			}
			action_add_event(name, event);
		}
	}
}

String InputMap::get_action_description(const StringName &p_action) const {
	ERR_FAIL_COND_V_MSG(!input_map.has(p_action), String(), make_missing_action_message(p_action));

	String ret;
	const List<Ref<InputEvent>> &inputs = input_map[p_action].inputs;
	for (const Ref<InputEvent> &E : inputs) {
		const InputEventKey *key = Object::cast_to<InputEventKey>(E.ptr());
		if (!key) {
			continue;
		}
		if (!ret.is_empty()) {
			ret += translate_engine_text(" or ");
		}
		ret += key->as_text();
	}
	if (ret.is_empty()) {
		ret = translate_engine_text("Action has no bound inputs");
	}
	return ret;
}

String InputMap::get_builtin_action_display_name(const String &p_name) {
	for (const DisplayName &dn : _builtin_action_display_names) {
		if (p_name == dn.name) {
			return dn.display_name;
		}
	}
	return p_name;
}

const HashMap<String, List<Ref<InputEvent>>> &InputMap::get_builtin_actions() {
	if (!default_builtin_cache.is_empty()) {
		return default_builtin_cache;
	}

	for (const BuiltinRow &row : _builtin_rows) {
		List<Ref<InputEvent>> inputs;
		for (const BuiltinEvent &be : row.events) {
			switch (be.kind) {
				case BUILTIN_KEY:
					inputs.push_back(InputEventKey::create_reference((Key)be.code));
					break;
				case BUILTIN_BUTTON:
					inputs.push_back(InputEventJoypadButton::create_reference((JoyButton)be.code));
					break;
				case BUILTIN_AXIS:
					inputs.push_back(InputEventJoypadMotion::create_reference((JoyAxis)be.code, be.value));
					break;
				case BUILTIN_END:
					break;
			}
		}
		default_builtin_cache.insert(row.name, inputs);
	}

	return default_builtin_cache;
}

const HashMap<String, List<Ref<InputEvent>>> &InputMap::get_builtin_actions_for_platform() {
	if (!default_builtin_with_overrides_cache.is_empty()) {
		return default_builtin_with_overrides_cache;
	}

	const HashMap<String, List<Ref<InputEvent>>> &builtins = get_builtin_actions();

	// Base names that a per-platform row of this system replaces.
	HashSet<String> overridden;
	for (const KeyValue<String, List<Ref<InputEvent>>> &E : builtins) {
		const Vector<String> split = E.key.split(".");
		const String &override_for = split.size() > 1 ? split[1] : String();
		if (!override_for.is_empty() && _has_feature(override_for)) {
			overridden.insert(split[0]);
		}
	}

	for (const KeyValue<String, List<Ref<InputEvent>>> &E : builtins) {
		const Vector<String> split = E.key.split(".");
		const String &name = split[0];
		const String &override_for = split.size() > 1 ? split[1] : String();

		if (overridden.has(name) && override_for.is_empty()) {
			continue;
		}
		if (!override_for.is_empty() && !_has_feature(override_for)) {
			continue;
		}
		// A second row with the same base replaces the first in its place.
		default_builtin_with_overrides_cache[name] = E.value;
	}

	return default_builtin_with_overrides_cache;
}

void InputMap::load_builtin_actions() {
	const HashMap<String, List<Ref<InputEvent>>> builtins = get_builtin_actions_for_platform();
	for (const KeyValue<String, List<Ref<InputEvent>>> &E : builtins) {
		const String &name = E.key;
		add_action(name, DEFAULT_DEADZONE);
		for (const Ref<InputEvent> &I : E.value) {
			Ref<InputEventKey> iek = I;
			// Joypad events stay out of these actions.
			if (iek.is_valid()) {
				action_add_event(name, I);
			}
		}
	}
}

void InputMap::_bind_methods() {
	ClassDB::bind_method(D_METHOD("has_action"), &InputMap::has_action);
	ClassDB::bind_method(D_METHOD("get_actions"), &InputMap::_get_actions);
	ClassDB::bind_method(D_METHOD("add_action"), &InputMap::add_action, DEFVAL(DEFAULT_DEADZONE));
	ClassDB::bind_method(D_METHOD("erase_action"), &InputMap::erase_action);

	ClassDB::bind_method(D_METHOD("get_action_description"), &InputMap::get_action_description);

	ClassDB::bind_method(D_METHOD("action_set_deadzone"), &InputMap::action_set_deadzone);
	ClassDB::bind_method(D_METHOD("action_get_deadzone"), &InputMap::action_get_deadzone);
	ClassDB::bind_method(D_METHOD("action_add_event"), &InputMap::action_add_event);
	ClassDB::bind_method(D_METHOD("action_has_event"), &InputMap::action_has_event);
	ClassDB::bind_method(D_METHOD("action_erase_event"), &InputMap::action_erase_event);
	ClassDB::bind_method(D_METHOD("action_erase_events"), &InputMap::action_erase_events);
	ClassDB::bind_method(D_METHOD("action_get_events"), &InputMap::_action_get_events);
	ClassDB::bind_method(D_METHOD("event_is_action"), &InputMap::event_is_action, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("load_from_project_settings"), &InputMap::load_from_project_settings);

	// Callers bound to the older form get the older default deadzone.
	ClassDB::bind_compatibility_method(D_METHOD("add_action"), &InputMap::_add_action_bind_compat, DEFVAL(DEFAULT_TOGGLE_DEADZONE));
}
