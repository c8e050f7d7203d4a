#pragma once

// A linear history of named actions. Each action records what to do and what to
// undo: method calls, property sets, and references that keep objects alive while
// the history may still need them.

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/vector.h"
#include "core/variant/type_info.h"

class UndoRedo : public Object {
	ZVCLASS(UndoRedo, Object);

public:
	enum MergeMode {
		MERGE_DISABLE,
		MERGE_ENDS,
		MERGE_ALL,
	};

	typedef void (*CommitNotifyCallback)(void *p_ud, const String &p_name);
	typedef void (*MethodNotifyCallback)(void *p_ud, Object *p_base, const StringName &p_name, const Variant **p_args, int p_argcount);
	typedef void (*PropertyNotifyCallback)(void *p_ud, Object *p_base, const StringName &p_property, const Variant &p_value);

private:
	struct Operation {
		enum Type {
			TYPE_METHOD,
			TYPE_PROPERTY,
			TYPE_REFERENCE,
		};

		Type type = TYPE_METHOD;
		bool force_keep_in_merge_ends = false;
		Ref<RefCounted> ref;
		ObjectID object;
		StringName name;
		Callable callable;
		Variant value;

		// Drops what a reference operation keeps alive: the reference, or the plain object itself.
		void delete_reference();
	};

	struct Action {
		String name;
		Vector<Operation> do_ops;
		Vector<Operation> undo_ops;
		uint64_t last_tick = 0;
		bool backward_undo_ops = false;
	};

	Vector<Action> actions;
	int current_action = -1;
	bool force_keep_in_merge_ends = false;
	int action_level = 0;
	int max_steps = 0;
	MergeMode merge_mode = MERGE_DISABLE;
	bool merging = false;
	uint64_t version = 1;
	int merge_total = 0;

	CommitNotifyCallback callback = nullptr;
	void *callback_ud = nullptr;
	MethodNotifyCallback method_callback = nullptr;
	void *method_callback_ud = nullptr;
	PropertyNotifyCallback property_callback = nullptr;
	void *prop_callback_ud = nullptr;

	int committing = 0;

	void _pop_history_tail();
	void _discard_redo();
	bool _redo(bool p_execute);
	void _process_operation_list(const Vector<Operation> &p_ops, int p_first, bool p_execute);
	void _add_operation(Operation &p_op, bool p_undo);

protected:
	static void _bind_methods();

public:
	void create_action(const String &p_name = "", MergeMode p_mode = MERGE_DISABLE, bool p_backward_undo_ops = false);

	void add_do_method(const Callable &p_callable);
	void add_undo_method(const Callable &p_callable);
	void add_do_property(Object *p_object, const StringName &p_property, const Variant &p_value);
	void add_undo_property(Object *p_object, const StringName &p_property, const Variant &p_value);
	void add_do_reference(Object *p_object);
	void add_undo_reference(Object *p_object);

	void start_force_keep_in_merge_ends();
	void end_force_keep_in_merge_ends();

	bool is_committing_action() const;
	void commit_action(bool p_execute = true);

	bool redo();
	bool undo();
	String get_current_action_name() const;
	int get_history_count();
	int get_current_action();
	String get_action_name(int p_id);
	void clear_history(bool p_increase_version = true);

	bool has_undo() const;
	bool has_redo() const;

	uint64_t get_version() const;

	void set_max_steps(int p_max_steps);
	int get_max_steps() const;

	void set_commit_notify_callback(CommitNotifyCallback p_callback, void *p_ud);
	void set_method_notify_callback(MethodNotifyCallback p_method_callback, void *p_ud);
	void set_property_notify_callback(PropertyNotifyCallback p_property_callback, void *p_ud);

	int get_action_level() const { return action_level; }
	bool is_merging() const { return merging; }

	UndoRedo() {}
	~UndoRedo();
};

MAKE_ENUM_TYPE_INFO(UndoRedo::MergeMode)
