#include "core/variant/variant_call.h"

#include "core/templates/hashfuncs.h"

typedef AHashMap<StringName, BuiltinMethodInfo> BuiltinMethodMap;

// Written only by registration at start-up and freed at shut-down; read without locks
// in between.
AHashMap<StringName, BuiltinMethodInfo> *builtin_method_info = nullptr;
List<StringName> *builtin_method_names = nullptr;
VariantBuiltinConstantData *builtin_constants = nullptr;
VariantBuiltinEnumData *builtin_enums = nullptr;

/* Registration helpers */

String _vc_method_name(const char *p_stringified) {
	String name = String(p_stringified).strip_edges();
	if (name.length() >= 2 && name[0] == '"' && name[name.length() - 1] == '"') {
		name = name.substr(1, name.length() - 2);
	}
	return name;
}

void _vc_report_duplicate() {
	_report_error("register_builtin_method", __FILE__, __LINE__, "Condition \"builtin_method_info[T::get_base_type()].has(name)\" is true.");
}

void add_type_constant(Variant::Type p_type, const StringName &p_constant_name, const Variant &p_constant_value) {
	builtin_constants[p_type].variant_values[p_constant_name] = p_constant_value;
}

void add_type_enum_value(Variant::Type p_type, const StringName &p_enum_name, const StringName &p_enumeration_name, int32_t p_enum_value) {
	builtin_enums[p_type].enums[p_enum_name][p_enumeration_name] = p_enum_value;
	builtin_enums[p_type].enum_of_value[p_enumeration_name] = p_enum_name;
}

/* Raw values of the pointer form for variable-argument methods */

Variant _vc_decode_ptr_base(const void *p_base, Variant::Type p_type) {
	switch (p_type) {
		case Variant::BOOL:
			return Variant(*static_cast<const uint8_t *>(p_base) != 0);
		case Variant::INT:
			return Variant(*static_cast<const int64_t *>(p_base));
		case Variant::FLOAT:
			return Variant(*static_cast<const double *>(p_base));
#define VC_DECODE(m_enum, m_type) \
	case Variant::m_enum:         \
		return Variant(*static_cast<const m_type *>(p_base));
			VC_DECODE(STRING, String)
			VC_DECODE(VECTOR2, Vector2)
			VC_DECODE(VECTOR2I, Vector2i)
			VC_DECODE(RECT2, Rect2)
			VC_DECODE(RECT2I, Rect2i)
			VC_DECODE(VECTOR3, Vector3)
			VC_DECODE(VECTOR3I, Vector3i)
			VC_DECODE(TRANSFORM2D, Transform2D)
			VC_DECODE(VECTOR4, Vector4)
			VC_DECODE(VECTOR4I, Vector4i)
			VC_DECODE(PLANE, Plane)
			VC_DECODE(QUATERNION, Quaternion)
			VC_DECODE(AABB, ::AABB)
			VC_DECODE(BASIS, Basis)
			VC_DECODE(TRANSFORM3D, Transform3D)
			VC_DECODE(PROJECTION, Projection)
			VC_DECODE(COLOR, Color)
			VC_DECODE(STRING_NAME, StringName)
			VC_DECODE(NODE_PATH, NodePath)
			VC_DECODE(RID, ::RID)
			VC_DECODE(CALLABLE, Callable)
			VC_DECODE(SIGNAL, Signal)
			VC_DECODE(DICTIONARY, Dictionary)
			VC_DECODE(ARRAY, Array)
			VC_DECODE(PACKED_BYTE_ARRAY, PackedByteArray)
			VC_DECODE(PACKED_INT32_ARRAY, PackedInt32Array)
			VC_DECODE(PACKED_INT64_ARRAY, PackedInt64Array)
			VC_DECODE(PACKED_FLOAT32_ARRAY, PackedFloat32Array)
			VC_DECODE(PACKED_FLOAT64_ARRAY, PackedFloat64Array)
			VC_DECODE(PACKED_STRING_ARRAY, PackedStringArray)
			VC_DECODE(PACKED_VECTOR2_ARRAY, PackedVector2Array)
			VC_DECODE(PACKED_VECTOR3_ARRAY, PackedVector3Array)
			VC_DECODE(PACKED_COLOR_ARRAY, PackedColorArray)
			VC_DECODE(PACKED_VECTOR4_ARRAY, PackedVector4Array)
#undef VC_DECODE
		case Variant::OBJECT:
			return Variant(*static_cast<Object *const *>(p_base));
		case Variant::NIL:
			return *static_cast<const Variant *>(p_base);
		default:
			return Variant();
	}
}

void _vc_encode_ptr_result(const Variant &p_value, Variant::Type p_type, void *r_ret) {
	switch (p_type) {
		case Variant::BOOL:
			*static_cast<uint8_t *>(r_ret) = p_value.operator bool() ? 1 : 0;
			break;
		case Variant::INT:
			*static_cast<int64_t *>(r_ret) = p_value.operator int64_t();
			break;
		case Variant::FLOAT:
			*static_cast<double *>(r_ret) = p_value.operator double();
			break;
#define VC_ENCODE(m_enum, m_type)                                        \
	case Variant::m_enum:                                                \
		*static_cast<m_type *>(r_ret) = p_value.operator m_type(); \
		break;
			VC_ENCODE(STRING, String)
			VC_ENCODE(VECTOR2, Vector2)
			VC_ENCODE(VECTOR2I, Vector2i)
			VC_ENCODE(RECT2, Rect2)
			VC_ENCODE(RECT2I, Rect2i)
			VC_ENCODE(VECTOR3, Vector3)
			VC_ENCODE(VECTOR3I, Vector3i)
			VC_ENCODE(TRANSFORM2D, Transform2D)
			VC_ENCODE(VECTOR4, Vector4)
			VC_ENCODE(VECTOR4I, Vector4i)
			VC_ENCODE(PLANE, Plane)
			VC_ENCODE(QUATERNION, Quaternion)
			VC_ENCODE(AABB, ::AABB)
			VC_ENCODE(BASIS, Basis)
			VC_ENCODE(TRANSFORM3D, Transform3D)
			VC_ENCODE(PROJECTION, Projection)
			VC_ENCODE(COLOR, Color)
			VC_ENCODE(STRING_NAME, StringName)
			VC_ENCODE(NODE_PATH, NodePath)
			VC_ENCODE(RID, ::RID)
			VC_ENCODE(CALLABLE, Callable)
			VC_ENCODE(SIGNAL, Signal)
			VC_ENCODE(DICTIONARY, Dictionary)
			VC_ENCODE(ARRAY, Array)
			VC_ENCODE(PACKED_BYTE_ARRAY, PackedByteArray)
			VC_ENCODE(PACKED_INT32_ARRAY, PackedInt32Array)
			VC_ENCODE(PACKED_INT64_ARRAY, PackedInt64Array)
			VC_ENCODE(PACKED_FLOAT32_ARRAY, PackedFloat32Array)
			VC_ENCODE(PACKED_FLOAT64_ARRAY, PackedFloat64Array)
			VC_ENCODE(PACKED_STRING_ARRAY, PackedStringArray)
			VC_ENCODE(PACKED_VECTOR2_ARRAY, PackedVector2Array)
			VC_ENCODE(PACKED_VECTOR3_ARRAY, PackedVector3Array)
			VC_ENCODE(PACKED_COLOR_ARRAY, PackedColorArray)
			VC_ENCODE(PACKED_VECTOR4_ARRAY, PackedVector4Array)
#undef VC_ENCODE
		case Variant::OBJECT:
			*static_cast<Object **>(r_ret) = p_value.get_validated_object();
			break;
		case Variant::NIL:
			*static_cast<Variant *>(r_ret) = p_value;
			break;
		default:
			break;
	}
}

/* Start-up and shut-down */

void register_builtin_methods() {
	builtin_method_info = memnew_arr(BuiltinMethodMap, Variant::VARIANT_MAX);
	builtin_method_names = memnew_arr(List<StringName>, Variant::VARIANT_MAX);
	builtin_constants = memnew_arr(VariantBuiltinConstantData, Variant::VARIANT_MAX);
	builtin_enums = memnew_arr(VariantBuiltinEnumData, Variant::VARIANT_MAX);

	register_string_builtin_methods();
	register_math_builtin_methods();
	register_misc_builtin_methods();
	register_array_builtin_methods();
	register_builtin_constants();
}

void unregister_builtin_methods() {
	if (builtin_method_names) {
		memdelete_arr(builtin_method_names);
		builtin_method_names = nullptr;
	}
	if (builtin_method_info) {
		memdelete_arr(builtin_method_info);
		builtin_method_info = nullptr;
	}
	if (builtin_constants) {
		memdelete_arr(builtin_constants);
		builtin_constants = nullptr;
	}
	if (builtin_enums) {
		memdelete_arr(builtin_enums);
		builtin_enums = nullptr;
	}
}

/* Method descriptions */

MethodInfo BuiltinMethodInfo::get_method_info(const StringName &p_name) const {
	MethodInfo info;
	info.name = p_name;

	if (has_return_type) {
		info.return_info.type = return_type;
		if (return_type == Variant::NIL) {
			info.return_info.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		}
	}

	if (is_const) {
		info.flags |= METHOD_FLAG_CONST;
	}
	if (is_vararg) {
		info.flags |= METHOD_FLAG_VARARG;
	}
	if (is_static) {
		info.flags |= METHOD_FLAG_STATIC;
	}

	for (int i = 0; i < argument_count; i++) {
		PropertyInfo pi;
		pi.name = "arg" + String::num_int64(i + 1);
		pi.type = get_argument_type(i);
		if (pi.type == Variant::NIL) {
			pi.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		}
		info.args.push_back(pi);
	}

	info.default_args = default_arguments;
	return info;
}

/* Queries on methods */

// The record of a name, or null; the caller has checked the type.
static _FORCE_INLINE_ const BuiltinMethodInfo *_get_builtin_method(Variant::Type p_type, const StringName &p_method) {
	return builtin_method_info[p_type].getptr(p_method);
}

bool Variant::has_builtin_method(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return builtin_method_info[p_type].has(p_method);
}

Variant::ValidatedBuiltInMethod Variant::get_validated_builtin_method(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const BuiltinMethodInfo *method = _get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, nullptr);
	return method->validated_call;
}

Variant::PTRBuiltInMethod Variant::get_ptr_builtin_method(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const BuiltinMethodInfo *method = _get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, nullptr);
	return method->ptrcall;
}

MethodInfo Variant::get_builtin_method_info(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, MethodInfo());
	const BuiltinMethodInfo *method = _get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, MethodInfo());
	return method->get_method_info(p_method);
}

int Variant::get_builtin_method_argument_count(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, 0);
	const BuiltinMethodInfo *method = _get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, 0);
	return method->argument_count;
}

Variant::Type Variant::get_builtin_method_argument_type(Variant::Type p_type, const StringName &p_method, int p_argument) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::NIL);
	const BuiltinMethodInfo *method = _get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, Variant::NIL);
	ERR_FAIL_INDEX_V(p_argument, method->argument_count, Variant::NIL);
	return method->get_argument_type(p_argument);
}

String Variant::get_builtin_method_argument_name(Variant::Type p_type, const StringName &p_method, int p_argument) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, String());
	const BuiltinMethodInfo *method = _get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, String());
	// Built-in methods carry no names of their own: every argument is named by position.
	return "arg" + String::num_int64(int64_t(p_argument) + 1);
}

Vector<Variant> Variant::get_builtin_method_default_arguments(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Vector<Variant>());
	const BuiltinMethodInfo *method = _get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, Vector<Variant>());
	return method->default_arguments;
}

bool Variant::has_builtin_method_return_value(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const BuiltinMethodInfo *method = _get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, false);
	return method->has_return_type;
}

Variant::Type Variant::get_builtin_method_return_type(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::NIL);
	const BuiltinMethodInfo *method = _get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, Variant::NIL);
	return method->return_type;
}

bool Variant::is_builtin_method_const(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const BuiltinMethodInfo *method = _get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, false);
	return method->is_const;
}

bool Variant::is_builtin_method_static(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const BuiltinMethodInfo *method = _get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, false);
	return method->is_static;
}

bool Variant::is_builtin_method_vararg(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const BuiltinMethodInfo *method = _get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, false);
	return method->is_vararg;
}

uint32_t Variant::get_builtin_method_hash(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, 0);
	const BuiltinMethodInfo *method = _get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, 0);

	uint32_t hash = hash_murmur3_add32(method->is_const, MURMUR3_DEFAULT_SEED);
	hash = hash_murmur3_add32(method->is_static, hash);
	hash = hash_murmur3_add32(method->is_vararg, hash);
	hash = hash_murmur3_add32(method->has_return_type, hash);
	if (method->has_return_type) {
		hash = hash_murmur3_add32(uint32_t(method->return_type), hash);
	}
	hash = hash_murmur3_add32(uint32_t(method->argument_count), hash);
	for (int i = 0; i < method->argument_count; i++) {
		hash = hash_murmur3_add32(uint32_t(method->get_argument_type(i)), hash);
	}
	return hash_fmix32(hash);
}

template <typename TList>
void Variant::get_builtin_method_list(Variant::Type p_type, TList *p_list) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	for (const StringName &E : builtin_method_names[p_type]) {
		p_list->push_back(E);
	}
}
template void Variant::get_builtin_method_list<List<StringName>>(Variant::Type p_type, List<StringName> *p_list);

int Variant::get_builtin_method_count(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	return builtin_method_names[p_type].size();
}

/* Calls by name */

// The method a call by name reaches; an unknown name fails the call through r_error.
static const BuiltinMethodInfo *_method_for_call(Variant::Type p_type, const StringName &p_method, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	// The table has one entry per type; anything else cannot have a method.
	if (unlikely((uint32_t)p_type >= (uint32_t)Variant::VARIANT_MAX)) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return nullptr;
	}
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	if (unlikely(method == nullptr)) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	}
	return method;
}

void Variant::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	if (type == Variant::OBJECT) {
		Object *obj = get_validated_object();
		if (obj == nullptr) {
			r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
			return;
		}
		r_ret = obj->callp(p_method, p_args, p_argcount, r_error);
		return;
	}

	const BuiltinMethodInfo *method = _method_for_call(type, p_method, r_error);
	if (unlikely(method == nullptr)) {
		return;
	}
	method->call(this, p_args, p_argcount, r_ret, method->default_arguments, r_error);
}

void Variant::call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) const {
	if (type == Variant::OBJECT) {
		Object *obj = get_validated_object();
		if (obj == nullptr) {
			r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
			return;
		}
		r_ret = obj->call_const(p_method, p_args, p_argcount, r_error);
		return;
	}

	const BuiltinMethodInfo *method = _method_for_call(type, p_method, r_error);
	if (unlikely(method == nullptr)) {
		return;
	}
	if (!method->is_const) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
		return;
	}
	// A const method leaves its base alone, so handing it this value is safe.
	method->call(const_cast<Variant *>(this), p_args, p_argcount, r_ret, method->default_arguments, r_error);
}

void Variant::call_static(Variant::Type p_type, const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	const BuiltinMethodInfo *method = _method_for_call(p_type, p_method, r_error);
	if (unlikely(method == nullptr)) {
		return;
	}
	if (!method->is_static) {
		r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return;
	}
	method->call(nullptr, p_args, p_argcount, r_ret, method->default_arguments, r_error);
}

bool Variant::has_method(const StringName &p_method) const {
	if (type == Variant::OBJECT) {
		Object *obj = get_validated_object();
		if (obj == nullptr) {
			return false;
		}
		return obj->has_method(p_method);
	}
	return builtin_method_info[type].has(p_method);
}

template <typename TList>
void Variant::get_method_list(TList *p_list) const {
	if (type == Variant::OBJECT) {
		Object *obj = get_validated_object();
		if (obj) {
			obj->get_method_list(p_list);
		}
		return;
	}
	for (const StringName &E : builtin_method_names[type]) {
		const BuiltinMethodInfo *method = builtin_method_info[type].getptr(E);
		ERR_CONTINUE(!method);
		p_list->push_back(method->get_method_info(E));
	}
}
template void Variant::get_method_list<List<MethodInfo>>(List<MethodInfo> *p_list) const;

/* Constants and enumerations */

bool Variant::has_constant(Variant::Type p_type, const StringName &p_value) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const VariantBuiltinConstantData &cd = builtin_constants[p_type];
	return cd.integer_values.has(p_value) || cd.variant_values.has(p_value);
}

Variant Variant::get_constant_value(Variant::Type p_type, const StringName &p_value, bool *r_valid) {
	if (r_valid) {
		*r_valid = false;
	}
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, 0);
	const VariantBuiltinConstantData &cd = builtin_constants[p_type];

	const int64_t *int_value = cd.integer_values.getptr(p_value);
	if (int_value) {
		if (r_valid) {
			*r_valid = true;
		}
		return *int_value;
	}
	const Variant *value = cd.variant_values.getptr(p_value);
	if (value) {
		if (r_valid) {
			*r_valid = true;
		}
		return *value;
	}
	return -1;
}

template <typename TList>
void Variant::get_constants_for_type(Variant::Type p_type, TList *p_constants) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	const VariantBuiltinConstantData &cd = builtin_constants[p_type];
	for (const KeyValue<StringName, int64_t> &E : cd.integer_values) {
		p_constants->push_back(E.key);
	}
	for (const KeyValue<StringName, Variant> &E : cd.variant_values) {
		p_constants->push_back(E.key);
	}
}
template void Variant::get_constants_for_type<List<StringName>>(Variant::Type p_type, List<StringName> *p_constants);

int Variant::get_constants_count_for_type(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	const VariantBuiltinConstantData &cd = builtin_constants[p_type];
	return cd.integer_values.size() + cd.variant_values.size();
}

bool Variant::has_enum(Variant::Type p_type, const StringName &p_enum_name) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return builtin_enums[p_type].enums.has(p_enum_name);
}

template <typename TList>
void Variant::get_enums_for_type(Variant::Type p_type, TList *p_enums) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	for (const KeyValue<StringName, HashMap<StringName, int32_t>> &E : builtin_enums[p_type].enums) {
		p_enums->push_back(E.key);
	}
}
template void Variant::get_enums_for_type<List<StringName>>(Variant::Type p_type, List<StringName> *p_enums);

template <typename TList>
void Variant::get_enumerations_for_enum(Variant::Type p_type, const StringName &p_enum_name, TList *p_enumerations) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	const HashMap<StringName, int32_t> *values = builtin_enums[p_type].enums.getptr(p_enum_name);
	if (values == nullptr) {
		return;
	}
	for (const KeyValue<StringName, int32_t> &E : *values) {
		p_enumerations->push_back(E.key);
	}
}
template void Variant::get_enumerations_for_enum<List<StringName>>(Variant::Type p_type, const StringName &p_enum_name, List<StringName> *p_enumerations);

int64_t Variant::get_enum_value(Variant::Type p_type, const StringName &p_enum_name, const StringName &p_enumeration, bool *r_valid) {
	if (r_valid) {
		*r_valid = false;
	}
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	const HashMap<StringName, int32_t> *values = builtin_enums[p_type].enums.getptr(p_enum_name);
	if (values == nullptr) {
		return -1;
	}
	const int32_t *value = values->getptr(p_enumeration);
	if (value == nullptr) {
		return -1;
	}
	if (r_valid) {
		*r_valid = true;
	}
	return *value;
}

StringName Variant::get_enum_for_enumeration(Variant::Type p_type, const StringName &p_enumeration) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, StringName());
	const StringName *enum_name = builtin_enums[p_type].enum_of_value.getptr(p_enumeration);
	if (enum_name == nullptr) {
		return StringName();
	}
	return *enum_name;
}
