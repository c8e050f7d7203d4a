#include "modules/zvscript/zvscript_utility_functions.h"

#include "core/io/resource_loader.h"
#include "core/string/print_string.h"
#include "modules/zvscript/zvscript.h"

namespace {

struct ZVScriptUtilityFunctionInfo {
	ZVScriptUtilityFunctions::FunctionPtr function = nullptr;
	MethodInfo info;
	bool is_constant = false;
};

HashMap<StringName, ZVScriptUtilityFunctionInfo> &utility_function_table() {
	static HashMap<StringName, ZVScriptUtilityFunctionInfo> *table = new HashMap<StringName, ZVScriptUtilityFunctionInfo>;
	return *table;
}

List<StringName> &utility_function_names() {
	static List<StringName> *names = new List<StringName>;
	return *names;
}

void fail(Variant *r_ret, Callable::CallError &r_error, const String &p_message, int p_argument, int p_expected) {
	*r_ret = translate_engine_text(p_message);
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
	r_error.argument = p_argument;
	r_error.expected = p_expected;
}

void _convert(Variant *r_ret, const Variant **p_args, int, Callable::CallError &r_error) {
	Variant::construct(Variant::Type(int(*p_args[1])), *r_ret, p_args, 1, r_error);
}

void _type_exists(Variant *r_ret, const Variant **p_args, int, Callable::CallError &) {
	*r_ret = ClassDB::class_exists(p_args[0]->operator StringName());
}

void _char(Variant *r_ret, const Variant **p_args, int, Callable::CallError &r_error) {
	const int64_t code = *p_args[0];
	if (uint64_t(code) > 4294967295ULL) {
		fail(r_ret, r_error, "Expected an integer between 0 and 2^32 - 1.", 0, Variant::INT);
		return;
	}
	String s;
	s += char32_t(code);
	*r_ret = s;
}

void _ord(Variant *r_ret, const Variant **p_args, int, Callable::CallError &r_error) {
	const String s = *p_args[0];
	if (s.length() != 1) {
		fail(r_ret, r_error, "Expected a string of length 1 (a character).", 0, Variant::STRING);
		return;
	}
	*r_ret = int64_t(s[0]);
}

void _range(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
	auto too_big = [&](const char *p_msg) {
		*r_ret = translate_engine_text(p_msg);
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	};
	Array arr;
	int64_t from = 0, to = 0, step = 1;
	switch (p_arg_count) {
		case 1:
			to = *p_args[0];
			break;
		case 2:
			from = *p_args[0];
			to = *p_args[1];
			break;
		case 3:
			from = *p_args[0];
			to = *p_args[1];
			step = *p_args[2];
			if (step == 0) {
				fail(r_ret, r_error, "Step argument is zero!", 2, Variant::FLOAT);
				return;
			}
			break;
		default:
			return;
	}
	if ((step > 0 && from >= to) || (step < 0 && from <= to)) {
		*r_ret = arr;
		return;
	}
	const int64_t count = step > 0 ? (to - from + step - 1) / step : (from - to - step - 1) / (-step);
	if (count > 2147483647) {
		too_big("Range too big.");
		return;
	}
	if (arr.resize(count) != OK) {
		too_big("Cannot resize array.");
		return;
	}
	int64_t idx = 0;
	for (int64_t v = from; step > 0 ? v < to : v > to; v += step) {
		arr[idx++] = v;
	}
	*r_ret = arr;
}

void _load(Variant *r_ret, const Variant **p_args, int, Callable::CallError &) {
	*r_ret = ResourceLoader::load(p_args[0]->operator String(), "", ResourceFormatLoader::CACHE_MODE_REUSE);
}

void _inst_to_dict(Variant *r_ret, const Variant **p_args, int, Callable::CallError &r_error) {
	Object *obj = p_args[0]->get_validated_object();
	if (!obj) {
		*r_ret = Variant();
		return;
	}
	if (!obj->get_script_instance() || obj->get_script_instance()->get_language() != ZVScriptLanguage::get_singleton()) {
		fail(r_ret, r_error, "Not a script with an instance.", 0, Variant::DICTIONARY);
		return;
	}
	ZVScriptInstance *instance = static_cast<ZVScriptInstance *>(obj->get_script_instance());
	Ref<ZVScript> base = instance->get_script();
	if (base.is_null()) {
		fail(r_ret, r_error, "Not based on a script.", 0, Variant::DICTIONARY);
		return;
	}
	ZVScript *p = base.ptr();
	const String path = p->get_script_path();
	Vector<StringName> sname;
	while (p->_owner) {
		sname.push_back(p->get_local_name());
		p = p->_owner;
	}
	sname.reverse();
	if (!path.begins_with("res://") || path.contains("::")) {
		fail(r_ret, r_error, "Not based on a resource file.", 0, Variant::DICTIONARY);
		return;
	}
	NodePath cp(sname, Vector<StringName>(), false);
	Dictionary d;
	d["@subpath"] = cp;
	d["@path"] = path;
	for (const KeyValue<StringName, ZVScript::MemberInfo> &E : base->member_indices) {
		if (!d.has(E.key)) {
			d[E.key] = instance->get_members()[E.value.index];
		}
	}
	*r_ret = d;
}

void _dict_to_inst(Variant *r_ret, const Variant **p_args, int, Callable::CallError &r_error) {
	const Dictionary d = *p_args[0];
	if (!d.has("@path")) {
		fail(r_ret, r_error, "Invalid instance dictionary format (missing @path).", 0, Variant::OBJECT);
		return;
	}
	Ref<Script> scr = ResourceLoader::load(d["@path"], "", ResourceFormatLoader::CACHE_MODE_REUSE);
	if (scr.is_null()) {
		fail(r_ret, r_error, "Invalid instance dictionary format (can't load script at @path).", 0, Variant::OBJECT);
		return;
	}
	Ref<ZVScript> zvs = scr;
	if (zvs.is_null()) {
		fail(r_ret, r_error, "Invalid instance dictionary format (invalid script at @path).", 0, Variant::OBJECT);
		return;
	}
	NodePath sub;
	if (d.has("@subpath")) {
		sub = d["@subpath"];
	}
	for (int i = 0; i < sub.get_name_count(); i++) {
		HashMap<StringName, Ref<ZVScript>>::Iterator E = zvs->subclasses.find(sub.get_name(i));
		if (!E) {
			fail(r_ret, r_error, "Invalid instance dictionary (invalid subclasses).", 0, Variant::OBJECT);
			return;
		}
		zvs = E->value;
	}
	*r_ret = zvs->_new(nullptr, -1, r_error);
	if (r_error.error != Callable::CallError::CALL_OK) {
		*r_ret = translate_engine_text("Cannot instantiate ZVScript class.");
		return;
	}
	Object *obj = r_ret->get_validated_object();
	ZVScriptInstance *instance = obj ? static_cast<ZVScriptInstance *>(obj->get_script_instance()) : nullptr;
	if (!instance) {
		return;
	}
	Ref<ZVScript> instance_script = instance->get_script();
	for (const KeyValue<StringName, ZVScript::MemberInfo> &E : instance_script->member_indices) {
		if (d.has(E.key)) {
			instance->set_member_by_index(E.value.index, d[E.key]);
		}
	}
}

void _Color8(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &) {
	const int64_t a = p_arg_count > 3 ? int64_t(*p_args[3]) : 255;
	*r_ret = Color(float(int64_t(*p_args[0])) / 255.0f, float(int64_t(*p_args[1])) / 255.0f, float(int64_t(*p_args[2])) / 255.0f, float(a) / 255.0f);
}

void _print_debug(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &) {
	String s;
	for (int i = 0; i < p_arg_count; i++) {
		s += p_args[i]->operator String();
	}
	ScriptLanguage *language = ZVScriptLanguage::get_singleton();
	if (language->debug_get_stack_level_count() > 0) {
		s += "\n   At: " + language->debug_get_stack_level_source(0) + ":" + String::num_int64(language->debug_get_stack_level_line(0)) + ":" + language->debug_get_stack_level_function(0) + "()";
	}
	print_line(s);
	*r_ret = Variant();
}

void _print_stack(Variant *r_ret, const Variant **, int, Callable::CallError &) {
	ScriptLanguage *language = ZVScriptLanguage::get_singleton();
	for (int i = 0; i < language->debug_get_stack_level_count(); i++) {
		print_line("Frame " + String::num_int64(i) + " - " + language->debug_get_stack_level_source(i) + ":" + String::num_int64(language->debug_get_stack_level_line(i)) + " in function '" + language->debug_get_stack_level_function(i) + "'");
	}
	*r_ret = Variant();
}

void _get_stack(Variant *r_ret, const Variant **, int, Callable::CallError &) {
	ScriptLanguage *language = ZVScriptLanguage::get_singleton();
	Array ret;
	ret.set_typed(Variant::DICTIONARY, StringName(), Variant());
	for (int i = 0; i < language->debug_get_stack_level_count(); i++) {
		Dictionary frame;
		frame["source"] = language->debug_get_stack_level_source(i);
		frame["function"] = language->debug_get_stack_level_function(i);
		frame["line"] = language->debug_get_stack_level_line(i);
		ret.push_back(frame);
	}
	*r_ret = ret;
}

void _len(Variant *r_ret, const Variant **p_args, int, Callable::CallError &r_error) {
	const Variant &v = *p_args[0];
	switch (v.get_type()) {
		case Variant::STRING:
		case Variant::STRING_NAME:
			*r_ret = int64_t(v.operator String().length());
			return;
		case Variant::DICTIONARY:
			*r_ret = int64_t(v.operator Dictionary().size());
			return;
		case Variant::ARRAY:
			*r_ret = int64_t(v.operator Array().size());
			return;
		default:
			if (v.get_type() >= Variant::PACKED_BYTE_ARRAY) {
				bool valid = false;
				*r_ret = Variant(v).call("size");
				(void)valid;
				return;
			}
			fail(r_ret, r_error, vformat("Value of type '%s' can't provide a length.", Variant::get_type_name(v.get_type())), 0, 0);
	}
}

void _is_instance_of(Variant *r_ret, const Variant **p_args, int, Callable::CallError &r_error) {
	if (p_args[1]->get_type() == Variant::INT) {
		*r_ret = int64_t(p_args[0]->get_type()) == int64_t(*p_args[1]);
		return;
	}
	const char *invalid_type = "Invalid type argument for is_instance_of(), should be a TYPE_* constant, a class or a script.";
	bool was_type_freed = false;
	Object *type_object = p_args[1]->get_validated_object_with_check(was_type_freed);
	if (was_type_freed) {
		fail(r_ret, r_error, "Type argument is a previously freed instance.", 1, 0);
		return;
	}
	if (!type_object) {
		fail(r_ret, r_error, invalid_type, 1, 0);
		return;
	}
	bool was_value_freed = false;
	Object *value_object = p_args[0]->get_validated_object_with_check(was_value_freed);
	if (was_value_freed) {
		fail(r_ret, r_error, "Value argument is a previously freed instance.", 0, 0);
		return;
	}
	if (!value_object) {
		*r_ret = false;
		return;
	}
	if (ZVScriptNativeClass *native = Object::cast_to<ZVScriptNativeClass>(type_object)) {
		*r_ret = ClassDB::is_parent_class(value_object->get_class_name(), native->get_name());
		return;
	}
	if (Script *script_type = Object::cast_to<Script>(type_object)) {
		bool result = false;
		if (value_object->get_script_instance()) {
			for (Ref<Script> s = value_object->get_script_instance()->get_script(); s.is_valid(); s = s->get_base_script()) {
				if (s.ptr() == script_type) {
					result = true;
					break;
				}
			}
		}
		*r_ret = result;
		return;
	}
	fail(r_ret, r_error, invalid_type, 1, 0);
}

PropertyInfo any_arg(const char *p_name) {
	return PropertyInfo(Variant::NIL, p_name, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NIL_IS_VARIANT);
}

void register_function(const StringName &p_name, const MethodInfo &p_info, ZVScriptUtilityFunctions::FunctionPtr p_function, bool p_is_const) {
	ERR_FAIL_COND(utility_function_table().has(p_name));
	ZVScriptUtilityFunctionInfo info;
	info.function = p_function;
	info.info = p_info;
	info.info.name = p_name;
	info.is_constant = p_is_const;
	utility_function_table().insert(p_name, info);
	utility_function_names().push_back(p_name);
}

const ZVScriptUtilityFunctionInfo *find_info(const StringName &p_function) {
	HashMap<StringName, ZVScriptUtilityFunctionInfo>::ConstIterator E = utility_function_table().find(p_function);
	return E ? &E->value : nullptr;
}

} // namespace

ZVScriptUtilityFunctions::FunctionPtr ZVScriptUtilityFunctions::get_function(const StringName &p_function) {
	const ZVScriptUtilityFunctionInfo *info = find_info(p_function);
	ERR_FAIL_NULL_V(info, nullptr);
	return info->function;
}

bool ZVScriptUtilityFunctions::has_function_return_value(const StringName &p_function) {
	const ZVScriptUtilityFunctionInfo *info = find_info(p_function);
	ERR_FAIL_NULL_V(info, false);
	return info->info.return_info.type != Variant::NIL || (info->info.return_info.usage & PROPERTY_USAGE_NIL_IS_VARIANT);
}

Variant::Type ZVScriptUtilityFunctions::get_function_return_type(const StringName &p_function) {
	const ZVScriptUtilityFunctionInfo *info = find_info(p_function);
	ERR_FAIL_NULL_V(info, Variant::NIL);
	return info->info.return_info.type;
}

StringName ZVScriptUtilityFunctions::get_function_return_class(const StringName &p_function) {
	const ZVScriptUtilityFunctionInfo *info = find_info(p_function);
	ERR_FAIL_NULL_V(info, StringName());
	return info->info.return_info.class_name;
}

Variant::Type ZVScriptUtilityFunctions::get_function_argument_type(const StringName &p_function, int p_arg) {
	const ZVScriptUtilityFunctionInfo *info = find_info(p_function);
	ERR_FAIL_NULL_V(info, Variant::NIL);
	ERR_FAIL_INDEX_V(p_arg, int(info->info.args.size()), Variant::NIL);
	return info->info.args[p_arg].type;
}

int ZVScriptUtilityFunctions::get_function_argument_count(const StringName &p_function) {
	const ZVScriptUtilityFunctionInfo *info = find_info(p_function);
	ERR_FAIL_NULL_V(info, 0);
	return info->info.args.size();
}

bool ZVScriptUtilityFunctions::is_function_vararg(const StringName &p_function) {
	const ZVScriptUtilityFunctionInfo *info = find_info(p_function);
	ERR_FAIL_NULL_V(info, false);
	return (info->info.flags & METHOD_FLAG_VARARG) != 0;
}

bool ZVScriptUtilityFunctions::is_function_constant(const StringName &p_function) {
	const ZVScriptUtilityFunctionInfo *info = find_info(p_function);
	ERR_FAIL_NULL_V(info, false);
	return info->is_constant;
}

bool ZVScriptUtilityFunctions::function_exists(const StringName &p_function) {
	return utility_function_table().has(p_function);
}

void ZVScriptUtilityFunctions::get_function_list(List<StringName> *r_functions) {
	for (const StringName &E : utility_function_names()) {
		r_functions->push_back(E);
	}
}

MethodInfo ZVScriptUtilityFunctions::get_function_info(const StringName &p_function) {
	const ZVScriptUtilityFunctionInfo *info = find_info(p_function);
	ERR_FAIL_NULL_V(info, MethodInfo());
	return info->info;
}

void ZVScriptUtilityFunctions::register_functions() {
	MethodInfo convert_info("convert", any_arg("what"), PropertyInfo(Variant::INT, "type", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM, "Variant.Type"));
	convert_info.return_info = any_arg("");
	register_function("convert", convert_info, _convert, true);

	MethodInfo type_exists_info("type_exists", PropertyInfo(Variant::STRING_NAME, "type"));
	type_exists_info.return_info = PropertyInfo(Variant::BOOL, "");
	register_function("type_exists", type_exists_info, _type_exists, true);

	MethodInfo char_info("char", PropertyInfo(Variant::INT, "code"));
	char_info.return_info = PropertyInfo(Variant::STRING, "");
	register_function("char", char_info, _char, true);

	MethodInfo ord_info("ord", PropertyInfo(Variant::STRING, "char"));
	ord_info.return_info = PropertyInfo(Variant::INT, "");
	register_function("ord", ord_info, _ord, true);

	MethodInfo range_info("range");
	range_info.return_info = PropertyInfo(Variant::ARRAY, "");
	range_info.flags |= METHOD_FLAG_VARARG;
	register_function("range", range_info, _range, false);

	MethodInfo load_info("load", PropertyInfo(Variant::STRING, "path"));
	load_info.return_info = PropertyInfo(Variant::OBJECT, "", PROPERTY_HINT_RESOURCE_TYPE, "Resource");
	register_function("load", load_info, _load, false);

	MethodInfo inst_to_dict_info("inst_to_dict", PropertyInfo(Variant::OBJECT, "instance"));
	inst_to_dict_info.return_info = PropertyInfo(Variant::DICTIONARY, "");
	register_function("inst_to_dict", inst_to_dict_info, _inst_to_dict, false);

	MethodInfo dict_to_inst_info("dict_to_inst", PropertyInfo(Variant::DICTIONARY, "dictionary"));
	dict_to_inst_info.return_info = PropertyInfo(Variant::OBJECT, "");
	register_function("dict_to_inst", dict_to_inst_info, _dict_to_inst, false);

	MethodInfo color8_info("Color8", PropertyInfo(Variant::INT, "r8"), PropertyInfo(Variant::INT, "g8"), PropertyInfo(Variant::INT, "b8"), PropertyInfo(Variant::INT, "a8"));
	color8_info.return_info = PropertyInfo(Variant::COLOR, "");
	color8_info.default_args.push_back(255);
	register_function("Color8", color8_info, _Color8, true);

	MethodInfo print_debug_info("print_debug");
	print_debug_info.flags |= METHOD_FLAG_VARARG;
	register_function("print_debug", print_debug_info, _print_debug, false);

	register_function("print_stack", MethodInfo("print_stack"), _print_stack, false);

	MethodInfo get_stack_info("get_stack");
	get_stack_info.return_info = PropertyInfo(Variant::ARRAY, "");
	register_function("get_stack", get_stack_info, _get_stack, false);

	MethodInfo len_info("len", any_arg("var"));
	len_info.return_info = PropertyInfo(Variant::INT, "");
	register_function("len", len_info, _len, true);

	MethodInfo is_instance_of_info("is_instance_of", any_arg("value"), any_arg("type"));
	is_instance_of_info.return_info = PropertyInfo(Variant::BOOL, "");
	register_function("is_instance_of", is_instance_of_info, _is_instance_of, true);
}

void ZVScriptUtilityFunctions::unregister_functions() {
	utility_function_table().clear();
	utility_function_names().clear();
}
