#include "core/object/undo_redo.h"

#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/variant/callable_bind.h"

// Consecutive actions of one name merge only while they come this close together.
static constexpr uint64_t MERGE_WINDOW_MSEC = 800;

static uint64_t _undo_redo_ticks_msec() {
	// Without an OS (tools and tests that run bare) every action counts as made at once.
	const OS *os = OS::get_singleton();
	return os ? os->get_ticks_usec() / 1000 : 0;
}

void UndoRedo::Operation::delete_reference() {
	if (type != TYPE_REFERENCE) {
		return;
	}
	if (ref.is_valid()) {
		ref.unref();
	} else {
		Object *obj = ObjectDB::get_instance(object);
		if (obj) {
			memdelete(obj);
		}
	}
}

void UndoRedo::_discard_redo() {
	if (current_action == actions.size() - 1) {
		return;
	}
	for (int i = current_action + 1; i < actions.size(); i++) {
		Vector<Operation> &ops = actions.edit[i].do_ops;
		for (int j = 0; j < ops.size(); j++) {
			ops.edit[j].delete_reference();
		}
	}
	actions.resize(current_action + 1);
}

void UndoRedo::_pop_history_tail() {
	_discard_redo();
	if (actions.is_empty()) {
		return;
	}
	Vector<Operation> &ops = actions.edit[0].undo_ops;
	for (int j = 0; j < ops.size(); j++) {
		ops.edit[j].delete_reference();
	}
	actions.remove_at(0);
	if (current_action >= 0) {
		current_action--;
	}
}

void UndoRedo::create_action(const String &p_name, MergeMode p_mode, bool p_backward_undo_ops) {
	const uint64_t ticks = _undo_redo_ticks_msec();

	if (action_level == 0) {
		_discard_redo();

		const bool merge = p_mode != MERGE_DISABLE && !actions.is_empty() && actions[actions.size() - 1].name == p_name &&
				actions[actions.size() - 1].backward_undo_ops == p_backward_undo_ops && actions[actions.size() - 1].last_tick + MERGE_WINDOW_MSEC > ticks;
		if (merge) {
			// The commit runs the last action again, so step back in front of it.
			current_action = actions.size() - 2;
			Action &last = actions.edit[actions.size() - 1];

			if (p_mode == MERGE_ENDS) {
				// Only the new do operations stay; the first action's undo operations stay the undo.
				Vector<Operation> kept;
				for (int i = 0; i < last.do_ops.size(); i++) {
					if (last.do_ops[i].force_keep_in_merge_ends) {
						kept.push_back(last.do_ops[i]);
					} else {
						last.do_ops.edit[i].delete_reference();
					}
				}
				last.do_ops = kept;
			}

			merge_total = p_mode == MERGE_ALL ? last.do_ops.size() : 0;
			last.last_tick = ticks;
			if (last.backward_undo_ops) {
				// The commit reverses the list again.
				last.undo_ops.reverse();
			}
			merge_mode = p_mode;
			merging = true;
		} else {
			Action new_action;
			new_action.name = p_name;
			new_action.last_tick = ticks;
			new_action.backward_undo_ops = p_backward_undo_ops;
			actions.push_back(new_action);
			merge_mode = MERGE_DISABLE;
			merge_total = 0;
		}
	}

	action_level++;
	force_keep_in_merge_ends = false;
}

void UndoRedo::_add_operation(Operation &p_op, bool p_undo) {
	Action &action = actions.edit[current_action + 1];
	if (p_undo) {
		p_op.force_keep_in_merge_ends = force_keep_in_merge_ends;
		action.undo_ops.push_back(p_op);
	} else {
		action.do_ops.push_back(p_op);
	}
}

// Records the object an operation acts on; a RefCounted one is also held so that it
// lives as long as the history entry.
static void _hold_object(ObjectID p_id, Object *p_object, ObjectID &r_object, Ref<RefCounted> &r_ref) {
	r_object = p_id;
	if (p_object && p_object->is_ref_counted()) {
		r_ref = Ref<RefCounted>(Object::cast_to<RefCounted>(p_object));
	}
}

static void _fill_method_operation_name(const Callable &p_callable, StringName &r_name) {
	r_name = p_callable.get_method();
	if (r_name == StringName()) {
		// Custom callables without a method go by their text, which error reports then show.
		r_name = StringName(String(p_callable));
	}
}

void UndoRedo::add_do_method(const Callable &p_callable) {
	ERR_FAIL_COND(!p_callable.is_valid());
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());

	const ObjectID object_id = p_callable.get_object_id();
	Object *object = ObjectDB::get_instance(object_id);
	ERR_FAIL_COND(object_id.is_valid() && object == nullptr);

	Operation do_op;
	do_op.callable = p_callable;
	_hold_object(object_id, object, do_op.object, do_op.ref);
	do_op.type = Operation::TYPE_METHOD;
	_fill_method_operation_name(p_callable, do_op.name);
	_add_operation(do_op, false);
}

void UndoRedo::add_undo_method(const Callable &p_callable) {
	ERR_FAIL_COND(!p_callable.is_valid());
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());
	if (!force_keep_in_merge_ends && merge_mode == MERGE_ENDS) {
		return;
	}

	const ObjectID object_id = p_callable.get_object_id();
	Object *object = ObjectDB::get_instance(object_id);
	ERR_FAIL_COND(object_id.is_valid() && object == nullptr);

	Operation undo_op;
	undo_op.callable = p_callable;
	_hold_object(object_id, object, undo_op.object, undo_op.ref);
	undo_op.type = Operation::TYPE_METHOD;
	_fill_method_operation_name(p_callable, undo_op.name);
	_add_operation(undo_op, true);
}

void UndoRedo::add_do_property(Object *p_object, const StringName &p_property, const Variant &p_value) {
	ERR_FAIL_NULL(p_object);
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());

	Operation do_op;
	_hold_object(p_object->get_instance_id(), p_object, do_op.object, do_op.ref);
	do_op.type = Operation::TYPE_PROPERTY;
	do_op.name = p_property;
	do_op.value = p_value;
	_add_operation(do_op, false);
}

void UndoRedo::add_undo_property(Object *p_object, const StringName &p_property, const Variant &p_value) {
	ERR_FAIL_NULL(p_object);
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());
	if (!force_keep_in_merge_ends && merge_mode == MERGE_ENDS) {
		return;
	}

	Operation undo_op;
	_hold_object(p_object->get_instance_id(), p_object, undo_op.object, undo_op.ref);
	undo_op.type = Operation::TYPE_PROPERTY;
	undo_op.name = p_property;
	undo_op.value = p_value;
	_add_operation(undo_op, true);
}

void UndoRedo::add_do_reference(Object *p_object) {
	ERR_FAIL_NULL(p_object);
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());

	Operation do_op;
	_hold_object(p_object->get_instance_id(), p_object, do_op.object, do_op.ref);
	do_op.type = Operation::TYPE_REFERENCE;
	_add_operation(do_op, false);
}

void UndoRedo::add_undo_reference(Object *p_object) {
	ERR_FAIL_NULL(p_object);
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());
	if (!force_keep_in_merge_ends && merge_mode == MERGE_ENDS) {
		return;
	}

	Operation undo_op;
	_hold_object(p_object->get_instance_id(), p_object, undo_op.object, undo_op.ref);
	undo_op.type = Operation::TYPE_REFERENCE;
	_add_operation(undo_op, true);
}

void UndoRedo::start_force_keep_in_merge_ends() {
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());
	force_keep_in_merge_ends = true;
}

void UndoRedo::end_force_keep_in_merge_ends() {
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());
	force_keep_in_merge_ends = false;
}

bool UndoRedo::is_committing_action() const {
	return committing > 0;
}

void UndoRedo::commit_action(bool p_execute) {
	ERR_FAIL_COND(action_level <= 0);
	action_level--;
	if (action_level > 0) {
		return; // An inner action only adds to the outer one.
	}

	const bool was_merging = merging;
	if (merging) {
		// The redo below counts the version up again: a merge leaves it as it was.
		version--;
		merging = false;
	}

	if (!actions.is_empty() && actions[actions.size() - 1].backward_undo_ops) {
		actions.edit[actions.size() - 1].undo_ops.reverse();
	}

	committing++;
	_redo(p_execute);
	committing--;

	if (max_steps > 0) {
		while (actions.size() > max_steps) {
			_pop_history_tail();
		}
	}

	// An operation run by the commit may have cleared the history.
	if (!was_merging && callback && !actions.is_empty()) {
		callback(callback_ud, actions[actions.size() - 1].name);
	}
}

// Runs a method operation with its bound arguments only; a failure is reported and the list goes on.
static void _call_method_operation(const Callable &p_callable, const StringName &p_name, Object *p_object) {
	Callable::CallError ce;
	Variant ret;
	p_callable.callp(nullptr, 0, ret, ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		ERR_PRINT(vformat("Error calling UndoRedo method operation '%s': %s.", String(p_name), Variant::get_call_error_text(p_object, p_name, nullptr, 0, ce)));
	}
}

void UndoRedo::_process_operation_list(const Vector<Operation> &p_ops, int p_first, bool p_execute) {
	for (int i = p_first; i < p_ops.size(); i++) {
		const Operation &op = p_ops[i];
		Object *obj = ObjectDB::get_instance(op.object);
		if (!obj) {
			// A method of no object at all (a callable that owns none) still runs; one of a
			// deleted object does not.
			if (op.type == Operation::TYPE_METHOD && op.object.is_null() && p_execute) {
				_call_method_operation(op.callable, op.name, nullptr);
			}
			continue;
		}

		switch (op.type) {
			case Operation::TYPE_METHOD: {
				if (p_execute) {
					_call_method_operation(op.callable, op.name, obj);
				}

				if (method_callback) {
					// Bound arguments are told as the call's arguments; as many as there are.
					Vector<Variant> binds;
					Vector<const Variant *> argptrs;
					if (op.callable.is_custom()) {
						CallableCustomBind *ccb = dynamic_cast<CallableCustomBind *>(op.callable.get_custom());
						if (ccb) {
							binds = ccb->get_binds();
							argptrs.resize(binds.size());
							for (int j = 0; j < binds.size(); j++) {
								argptrs.edit[j] = &binds[j];
							}
						}
					}
					method_callback(method_callback_ud, obj, op.name, argptrs.is_empty() ? nullptr : argptrs.ptrw(), argptrs.size());
				}
			} break;
			case Operation::TYPE_PROPERTY: {
				if (p_execute) {
					obj->set(op.name, op.value);
				}
				if (property_callback) {
					property_callback(prop_callback_ud, obj, op.name, op.value);
				}
			} break;
			case Operation::TYPE_REFERENCE: {
			} break;
		}
	}
}

bool UndoRedo::_redo(bool p_execute) {
	ERR_FAIL_COND_V(action_level > 0, false);

	if ((current_action + 1) >= actions.size()) {
		return false; // Nothing to redo.
	}

	current_action++;

	// A copy of the list: operations may change the history while they run.
	const Vector<Operation> ops = actions[current_action].do_ops;
	int first = 0;
	while (merge_total > 0 && first < ops.size()) {
		first++;
		merge_total--;
	}
	merge_total = 0;

	_process_operation_list(ops, first, p_execute);
	version++;
	emit_signal(StringName("version_changed"));

	return true;
}

bool UndoRedo::redo() {
	return _redo(true);
}

bool UndoRedo::undo() {
	ERR_FAIL_COND_V(action_level > 0, false);
	if (current_action < 0) {
		return false; // Nothing to undo.
	}

	// A copy of the list: operations may change the history while they run.
	const Vector<Operation> ops = actions[current_action].undo_ops;
	_process_operation_list(ops, 0, true);
	if (current_action >= 0) {
		current_action--;
	}
	version--;
	emit_signal(StringName("version_changed"));

	return true;
}

void UndoRedo::clear_history(bool p_increase_version) {
	ERR_FAIL_COND(action_level > 0);
	_discard_redo();

	while (actions.size()) {
		_pop_history_tail();
	}

	if (p_increase_version) {
		version++;
		emit_signal(StringName("version_changed"));
	}
}

String UndoRedo::get_current_action_name() const {
	ERR_FAIL_COND_V(action_level > 0, "");
	if (current_action < 0) {
		return "";
	}
	return actions[current_action].name;
}

int UndoRedo::get_history_count() {
	ERR_FAIL_COND_V(action_level > 0, -1);
	return actions.size();
}

int UndoRedo::get_current_action() {
	ERR_FAIL_COND_V(action_level > 0, -1);
	return current_action;
}

String UndoRedo::get_action_name(int p_id) {
	ERR_FAIL_INDEX_V(p_id, actions.size(), "");
	return actions[p_id].name;
}

bool UndoRedo::has_undo() const {
	return current_action >= 0;
}

bool UndoRedo::has_redo() const {
	return (current_action + 1) < actions.size();
}

uint64_t UndoRedo::get_version() const {
	return version;
}

void UndoRedo::set_max_steps(int p_max_steps) {
	max_steps = p_max_steps;
}

int UndoRedo::get_max_steps() const {
	return max_steps;
}

void UndoRedo::set_commit_notify_callback(CommitNotifyCallback p_callback, void *p_ud) {
	callback = p_callback;
	callback_ud = p_ud;
}

void UndoRedo::set_method_notify_callback(MethodNotifyCallback p_method_callback, void *p_ud) {
	method_callback = p_method_callback;
	method_callback_ud = p_ud;
}

void UndoRedo::set_property_notify_callback(PropertyNotifyCallback p_property_callback, void *p_ud) {
	property_callback = p_property_callback;
	prop_callback_ud = p_ud;
}

UndoRedo::~UndoRedo() {
	clear_history();
}

void UndoRedo::_bind_methods() {
	ClassDB::bind_method(D_METHOD("create_action", "name", "merge_mode", "backward_undo_ops"), &UndoRedo::create_action, DEFVAL(int(MERGE_DISABLE)), DEFVAL(false));
	ClassDB::bind_method(D_METHOD("commit_action", "execute"), &UndoRedo::commit_action, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("is_committing_action"), &UndoRedo::is_committing_action);

	ClassDB::bind_method(D_METHOD("add_do_method", "callable"), &UndoRedo::add_do_method);
	ClassDB::bind_method(D_METHOD("add_undo_method", "callable"), &UndoRedo::add_undo_method);
	ClassDB::bind_method(D_METHOD("add_do_property", "object", "property", "value"), &UndoRedo::add_do_property);
	ClassDB::bind_method(D_METHOD("add_undo_property", "object", "property", "value"), &UndoRedo::add_undo_property);
	ClassDB::bind_method(D_METHOD("add_do_reference", "object"), &UndoRedo::add_do_reference);
	ClassDB::bind_method(D_METHOD("add_undo_reference", "object"), &UndoRedo::add_undo_reference);

	ClassDB::bind_method(D_METHOD("start_force_keep_in_merge_ends"), &UndoRedo::start_force_keep_in_merge_ends);
	ClassDB::bind_method(D_METHOD("end_force_keep_in_merge_ends"), &UndoRedo::end_force_keep_in_merge_ends);

	ClassDB::bind_method(D_METHOD("get_history_count"), &UndoRedo::get_history_count);
	ClassDB::bind_method(D_METHOD("get_current_action"), &UndoRedo::get_current_action);
	ClassDB::bind_method(D_METHOD("get_action_name", "id"), &UndoRedo::get_action_name);
	ClassDB::bind_method(D_METHOD("clear_history", "increase_version"), &UndoRedo::clear_history, DEFVAL(true));

	ClassDB::bind_method(D_METHOD("get_current_action_name"), &UndoRedo::get_current_action_name);

	ClassDB::bind_method(D_METHOD("has_undo"), &UndoRedo::has_undo);
	ClassDB::bind_method(D_METHOD("has_redo"), &UndoRedo::has_redo);
	ClassDB::bind_method(D_METHOD("get_version"), &UndoRedo::get_version);
	ClassDB::bind_method(D_METHOD("set_max_steps", "max_steps"), &UndoRedo::set_max_steps);
	ClassDB::bind_method(D_METHOD("get_max_steps"), &UndoRedo::get_max_steps);
	ClassDB::bind_method(D_METHOD("redo"), &UndoRedo::redo);
	ClassDB::bind_method(D_METHOD("undo"), &UndoRedo::undo);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "max_steps", PROPERTY_HINT_RANGE, "0,50,1,or_greater"), "set_max_steps", "get_max_steps");

	ClassDB::add_signal(get_class_static(), MethodInfo("version_changed"));

	ClassDB::bind_integer_constant(get_class_static(), "MergeMode", "MERGE_DISABLE", MERGE_DISABLE);
	ClassDB::bind_integer_constant(get_class_static(), "MergeMode", "MERGE_ENDS", MERGE_ENDS);
	ClassDB::bind_integer_constant(get_class_static(), "MergeMode", "MERGE_ALL", MERGE_ALL);
}
