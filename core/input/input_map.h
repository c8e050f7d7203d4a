#pragma once

// The engine-wide table of named input actions: each action has a deadzone and an ordered
// list of input events, and any incoming event that matches one of them triggers it. The
// table is filled from the "input/" project settings; the built-in user-interface actions
// reach those settings as their defaults.

#include "core/input/input_event.h"
#include "core/object/object.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/typed_array.h"

class InputMap : public Object {
	ZVCLASS(InputMap, Object);

public:
	struct Action {
		int id = 0;
		float deadzone = 0.0f;
		List<Ref<InputEvent>> inputs;
	};

	// Actions made without an explicit deadzone.
	static constexpr float DEFAULT_DEADZONE = 0.2f;
	// The deadzone in the default value of every built-in action setting.
	static constexpr float DEFAULT_TOGGLE_DEADZONE = 0.5f;

private:
	static InputMap *singleton;
	// Shared by every map; only grows.
	static int last_id;

	mutable HashMap<StringName, Action> input_map;
	HashMap<String, List<Ref<InputEvent>>> default_builtin_cache;
	HashMap<String, List<Ref<InputEvent>>> default_builtin_with_overrides_cache;

	List<Ref<InputEvent>>::Element *_find_event(Action &p_action, const Ref<InputEvent> &p_event, bool p_exact_match = false, bool *r_pressed = nullptr, float *r_strength = nullptr, float *r_raw_strength = nullptr, int *r_event_index = nullptr) const;

	TypedArray<InputEvent> _action_get_events(const StringName &p_action);
	TypedArray<StringName> _get_actions();
	void _add_action_bind_compat(const StringName &p_action, float p_deadzone);

protected:
	static void _bind_methods();

public:
	static InputMap *get_singleton() { return singleton; }

	bool has_action(const StringName &p_action) const;
	List<StringName> get_actions() const;
	void add_action(const StringName &p_action, float p_deadzone = DEFAULT_DEADZONE);
	void erase_action(const StringName &p_action);

	float action_get_deadzone(const StringName &p_action);
	void action_set_deadzone(const StringName &p_action, float p_deadzone);
	void action_add_event(const StringName &p_action, const Ref<InputEvent> &p_event);
	bool action_has_event(const StringName &p_action, const Ref<InputEvent> &p_event);
	void action_erase_event(const StringName &p_action, const Ref<InputEvent> &p_event);
	void action_erase_events(const StringName &p_action);

	// The action's events for reading, or null when the action does not exist (no report).
	const List<Ref<InputEvent>> *action_get_event_list(const StringName &p_action);
	bool event_is_action(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false) const;
	int event_get_action_index(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false) const;
	bool event_get_action_status(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false, bool *r_pressed = nullptr, float *r_strength = nullptr, float *r_raw_strength = nullptr, int *r_event_index = nullptr) const;

	const HashMap<StringName, Action> &get_action_table() const;
	void load_from_project_settings();
	void load_builtin_actions();

	String get_action_description(const StringName &p_action) const;

	// "The InputMap action ... doesn't exist." with a suggestion of the closest action.
	String make_missing_action_message(const StringName &p_action) const;

	static String get_builtin_action_display_name(const String &p_name);
	// Row name (suffix included) to its events; built on the first call.
	const HashMap<String, List<Ref<InputEvent>>> &get_builtin_actions();
	// Per-platform rows resolved: name without suffix to its events; built on the first call.
	const HashMap<String, List<Ref<InputEvent>>> &get_builtin_actions_for_platform();

	InputMap();
	~InputMap();
};
