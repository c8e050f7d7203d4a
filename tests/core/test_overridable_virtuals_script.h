#pragma once

// A minimal script for the overridable-virtual tests: its methods are C++ callbacks, its
// instances log every call they answer, and a method the script lacks is refused as a
// missing method, so the engine falls back to its built-in behaviour.

#include "core/object/class_db.h"
#include "core/object/script_language.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ov_test {

inline std::string S(const String &p_s) {
	return p_s.utf8().get_data();
}

class OvScript;

// A method body: it gets the owner and the call arguments.
typedef std::function<Variant(Object *p_owner, const Variant **p_args, int p_argcount)> OvMethod;

struct OvMethodDef {
	OvMethod body;
	int argcount = 0;
};

class OvInstance : public ScriptInstance {
public:
	Object *owner = nullptr;
	Ref<Script> script;
	OvScript *ov = nullptr;

	bool set(const StringName &, const Variant &) override { return false; }
	bool get(const StringName &, Variant &) const override { return false; }
	void get_property_list(List<PropertyInfo> *) const override {}
	Variant::Type get_property_type(const StringName &, bool *r_is_valid) const override {
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return Variant::NIL;
	}
	void validate_property(PropertyInfo &) const override {}
	bool property_can_revert(const StringName &) const override { return false; }
	bool property_get_revert(const StringName &, Variant &) const override { return false; }
	Object *get_owner() override { return owner; }
	void get_method_list(List<MethodInfo> *) const override {}
	bool has_method(const StringName &p_method) const override;
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;
	void notification(int, bool) override {}
	Ref<Script> get_script() const override { return script; }
	ScriptLanguage *get_language() override { return nullptr; }
};

class OvScript : public Script {
	ZVCLASS(OvScript, Script);

public:
	StringName base_type = StringName("Object");
	StringName global_name;
	std::map<std::string, OvMethodDef> methods;
	// "name(arg, arg)" for every call an instance answered, in order.
	std::vector<std::string> calls;

	// Adds a method taking p_argcount arguments; a call with another count is refused.
	OvScript *def(const char *p_name, int p_argcount, OvMethod p_body) {
		methods[p_name] = OvMethodDef{ std::move(p_body), p_argcount };
		return this;
	}
	// Adds a method that answers p_result whatever it is given.
	OvScript *ret(const char *p_name, int p_argcount, const Variant &p_result) {
		return def(p_name, p_argcount, [p_result](Object *, const Variant **, int) { return p_result; });
	}

	bool can_instantiate() const override { return true; }
	Ref<Script> get_base_script() const override { return Ref<Script>(); }
	StringName get_global_name() const override { return global_name; }
	bool inherits_script(const Ref<Script> &) const override { return false; }
	StringName get_instance_base_type() const override { return base_type; }
	ScriptInstance *instance_create(Object *p_this) override {
		OvInstance *inst = memnew(OvInstance);
		inst->owner = p_this;
		inst->script = Ref<Script>(this);
		inst->ov = this;
		return inst;
	}
	bool instance_has(const Object *) const override { return false; }
	bool has_source_code() const override { return false; }
	String get_source_code() const override { return String(); }
	void set_source_code(const String &) override {}
	Error reload(bool) override { return OK; }
	bool has_method(const StringName &p_method) const override { return methods.count(S(p_method)) > 0; }
	MethodInfo get_method_info(const StringName &p_method) const override { return MethodInfo(p_method); }
	bool is_tool() const override { return false; }
	bool is_valid() const override { return true; }
	bool is_abstract() const override { return false; }
	ScriptLanguage *get_language() const override { return nullptr; }
	bool has_script_signal(const StringName &) const override { return false; }
	void get_script_signal_list(List<MethodInfo> *) const override {}
	bool get_property_default_value(const StringName &, Variant &) const override { return false; }
	void get_script_method_list(List<MethodInfo> *) const override {}
	void get_script_property_list(List<PropertyInfo> *) const override {}
	const Variant get_rpc_config() const override { return Variant(); }

	static Ref<OvScript> make(const char *p_base_type) {
		Ref<OvScript> s;
		s.instantiate();
		s->base_type = StringName(p_base_type);
		return s;
	}
};

inline bool OvInstance::has_method(const StringName &p_method) const {
	return ov->has_method(p_method);
}

inline Variant OvInstance::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	auto it = ov->methods.find(S(p_method));
	if (it == ov->methods.end()) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return Variant();
	}
	if (p_argcount != it->second.argcount) {
		r_error.error = p_argcount > it->second.argcount ? Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS : Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = it->second.argcount;
		return Variant();
	}
	std::string entry = S(p_method) + "(";
	for (int i = 0; i < p_argcount; i++) {
		entry += (i ? ", " : "") + S(p_args[i]->operator String());
	}
	ov->calls.push_back(entry + ")");
	r_error.error = Callable::CallError::CALL_OK;
	return it->second.body(owner, p_args, p_argcount);
}

// Registers the scripting classes the tests rely on (the bound accessors of Script among them).
inline void register_script_classes() {
	static bool done = false;
	if (done) {
		return;
	}
	done = true;
	ClassDB::register_class<Resource>();
	ClassDB::register_abstract_class<Script>();
	ClassDB::register_abstract_class<OvScript>();
}

} // namespace ov_test
