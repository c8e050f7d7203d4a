#pragma once

// Element-type constraint of typed arrays and of a dictionary's keys and values.
// Every store into (or lookup in) such a container passes the value through
// `validate`, which lets it through (possibly converted) or reports and refuses.

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/variant/variant.h"

// One side's element type as a value: built-in type, class and script.
struct ContainerTypeSpec {
	Variant::Type builtin_type = Variant::NIL;
	StringName class_name;
	// The script object, or Nil for none.
	Variant script;

	ContainerTypeSpec() {}
	ContainerTypeSpec(Variant::Type p_builtin_type, const StringName &p_class_name = StringName(), const Variant &p_script = Variant()) :
			builtin_type(p_builtin_type), class_name(p_class_name), script(p_script) {}
};

struct ContainerTypeValidate {
	Variant::Type type = Variant::NIL;
	StringName class_name;
	// Holding the script in a value keeps it referenced while the check lives.
	Variant script;
	const char *container_name = "container";

	// The script object itself, or null for none (or one already freed).
	_FORCE_INLINE_ Object *get_script_object() const {
		return script.get_type() == Variant::OBJECT ? script.get_validated_object() : nullptr;
	}

	// Whether an object is a script (a class registered as, or derived from, "Script").
	static bool is_script_object(const Object *p_object) {
		return p_object != nullptr && p_object->is_class("Script");
	}

	// Whether p_script is p_base or derives from it, as the script interface answers
	// (defined in array.cpp, away from the script headers).
	static bool script_inherits(const Object *p_script, const Object *p_base);

	bool operator==(const ContainerTypeValidate &p_type) const {
		return type == p_type.type && class_name == p_type.class_name && get_script_object() == p_type.get_script_object();
	}
	bool operator!=(const ContainerTypeValidate &p_type) const {
		return !(*this == p_type);
	}

	// True when every value that passes p_type without conversion also passes this
	// check without conversion, so a container typed by p_type can be taken whole.
	bool covers(const ContainerTypeValidate &p_type) const {
		if (type != p_type.type) {
			return false;
		}
		if (type != Variant::OBJECT) {
			return true;
		}
		if (class_name == StringName()) {
			return true;
		}
		if (p_type.class_name == StringName()) {
			return false;
		}
		if (class_name != p_type.class_name && !ClassDB::is_parent_class(p_type.class_name, class_name)) {
			return false;
		}
		Object *own_script = get_script_object();
		if (own_script == nullptr) {
			return true;
		}
		Object *other_script = p_type.get_script_object();
		if (other_script == nullptr) {
			return false;
		}
		if (own_script != other_script && !script_inherits(other_script, own_script)) {
			return false;
		}
		return true;
	}

	// The untyped case is the common one and costs a single comparison.
	_FORCE_INLINE_ bool validate(Variant &inout_variant, const char *p_operation = "use") const {
		if (type == Variant::NIL) {
			return true;
		}
		return _internal_validate(inout_variant, p_operation);
	}

	bool _internal_validate(Variant &inout_variant, const char *p_operation) const {
		if (type != inout_variant.get_type()) {
			const Variant::Type value_type = inout_variant.get_type();
			if (value_type == Variant::NIL && type == Variant::OBJECT) {
				return true;
			}
			if (type == Variant::STRING && value_type == Variant::STRING_NAME) {
				inout_variant = Variant(String(StringName(inout_variant)));
				return true;
			}
			if (type == Variant::STRING_NAME && value_type == Variant::STRING) {
				inout_variant = Variant(StringName(String(inout_variant)));
				return true;
			}
			if (type == Variant::FLOAT && value_type == Variant::INT) {
				// Through a 32-bit float on purpose: large integers lose precision the same
				// way on every path that stores them into a float container.
				inout_variant = Variant((double)(float)(int64_t)inout_variant);
				return true;
			}
			ERR_FAIL_V_MSG(false, vformat("Attempted to %s a variable of type '%s' into a %s of type '%s'.", String(p_operation), Variant::get_type_name(value_type), String(container_name), Variant::get_type_name(type)));
		}
		if (type != Variant::OBJECT) {
			return true;
		}
		return _internal_validate_object(inout_variant, p_operation);
	}

	bool _internal_validate_object(const Variant &p_variant, const char *p_operation) const {
		// A freed object is never dereferenced: it counts as no object.
		Object *object = p_variant.get_type() == Variant::OBJECT ? p_variant.get_validated_object() : nullptr;
		if (object == nullptr) {
			return true;
		}
		if (class_name == StringName()) {
			return true;
		}
		const StringName obj_class = object->get_class_name();
		if (obj_class != class_name) {
			if (!ClassDB::is_parent_class(obj_class, class_name)) {
				ERR_FAIL_V_MSG(false, vformat("Attempted to %s an object of type '%s' into a %s, which does not inherit from '%s'.", String(p_operation), String(obj_class), String(container_name), String(class_name)));
			}
		}
		Object *required_script = get_script_object();
		if (required_script == nullptr) {
			return true;
		}
		const Variant object_script_value = object->get_script();
		Object *object_script = object_script_value.get_type() == Variant::OBJECT ? object_script_value.get_validated_object() : nullptr;
		if (object_script == nullptr || !is_script_object(object_script) || !script_inherits(object_script, required_script)) {
			ERR_FAIL_V_MSG(false, vformat("Attempted to %s an object into a %s, that does not inherit from '%s'.", String(p_operation), String(container_name), String(required_script->get_class_name())));
		}
		return true;
	}
};

// Helpers shared by Array and Dictionary (defined in array.cpp).

// The value that a new element of a typed container starts as: Nil for untyped
// and object slots, otherwise the type's empty or zero value (a Quaternion is
// all zeros, a Color opaque black).
Variant container_initial_value(Variant::Type p_type, bool p_object_as_nil);

// Builds a value of p_type from one value whose type converts strictly to it.
// False when no such conversion exists.
bool container_convert_value(Variant::Type p_type, const Variant &p_from, Variant &r_to);


// The ordering of element values for sorting, searching and extremes: r_valid is
// false when the two values cannot be compared (for example a String and an int).
bool container_value_less(const Variant &p_left, const Variant &p_right, bool &r_valid);

// Truth value of a callable's answer.
bool container_value_truth(const Variant &p_value);
