#include "core/variant/variant_construct.h"

#include "core/object/object.h"
#include "core/templates/list.h"

// Filled once at start-up and only read afterwards, from any thread, without locks.
static LocalVector<Variant::ConstructorRecord> construct_data[Variant::VARIANT_MAX];

void Variant::_append_constructor(Type p_type, const ConstructorRecord &p_record) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	construct_data[p_type].push_back(p_record);
}

template <typename T>
static void add_packed_array_constructors() {
	Variant::add_constructor<VariantConstructNoArgs<T>>(Vector<String>());
	Variant::add_constructor<VariantConstructor<T, T>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructorFromArray<T>>(Vector<String>{ "from" });
}

// The order within a type is the constructor index: it decides which constructor `construct`
// picks, and compiled scripts and extensions refer to constructors by it.
void register_constructors() {
	// Registering twice must not duplicate entries.
	clear_constructors();

	Variant::add_constructor<VariantConstructNoArgsNil>(Vector<String>());
	Variant::add_constructor<VariantConstructorNil>(Vector<String>{ "from" });

	Variant::add_constructor<VariantConstructNoArgs<bool>>(Vector<String>());
	Variant::add_constructor<VariantConstructor<bool, bool>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<bool, int64_t>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<bool, double>>(Vector<String>{ "from" });

	Variant::add_constructor<VariantConstructNoArgs<int64_t>>(Vector<String>());
	Variant::add_constructor<VariantConstructor<int64_t, int64_t>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<int64_t, double>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<int64_t, bool>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructorFromString<int64_t>>(Vector<String>{ "from" });

	Variant::add_constructor<VariantConstructNoArgs<double>>(Vector<String>());
	Variant::add_constructor<VariantConstructor<double, double>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<double, int64_t>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<double, bool>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructorFromString<double>>(Vector<String>{ "from" });

	Variant::add_constructor<VariantConstructNoArgs<String>>(Vector<String>());
	Variant::add_constructor<VariantConstructor<String, String>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<String, StringName>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<String, NodePath>>(Vector<String>{ "from" });

	Variant::add_constructor<VariantConstructNoArgs<Vector2>>(Vector<String>());
	Variant::add_constructor<VariantConstructor<Vector2, Vector2>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<Vector2, Vector2i>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<Vector2, double, double>>(Vector<String>{ "x", "y" });

	Variant::add_constructor<VariantConstructNoArgs<Vector2i>>(Vector<String>());
	Variant::add_constructor<VariantConstructor<Vector2i, Vector2i>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<Vector2i, Vector2>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<Vector2i, int64_t, int64_t>>(Vector<String>{ "x", "y" });

	Variant::add_constructor<VariantConstructNoArgs<Rect2>>(Vector<String>());
	Variant::add_constructor<VariantConstructor<Rect2, Rect2>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<Rect2, Rect2i>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<Rect2, Vector2, Vector2>>(Vector<String>{ "position", "size" });
	Variant::add_constructor<VariantConstructor<Rect2, double, double, double, double>>(Vector<String>{ "x", "y", "width", "height" });

	Variant::add_constructor<VariantConstructNoArgs<Rect2i>>(Vector<String>());
	Variant::add_constructor<VariantConstructor<Rect2i, Rect2i>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<Rect2i, Rect2>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<Rect2i, Vector2i, Vector2i>>(Vector<String>{ "position", "size" });
	Variant::add_constructor<VariantConstructor<Rect2i, int64_t, int64_t, int64_t, int64_t>>(Vector<String>{ "x", "y", "width", "height" });

	Variant::add_constructor<VariantConstructNoArgs<Vector3>>(Vector<String>());
	Variant::add_constructor<VariantConstructor<Vector3, Vector3>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<Vector3, Vector3i>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<Vector3, double, double, double>>(Vector<String>{ "x", "y", "z" });

	Variant::add_constructor<VariantConstructNoArgs<Vector3i>>(Vector<String>());
	Variant::add_constructor<VariantConstructor<Vector3i, Vector3i>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<Vector3i, Vector3>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<Vector3i, int64_t, int64_t, int64_t>>(Vector<String>{ "x", "y", "z" });

	Variant::add_constructor<VariantConstructNoArgs<Vector4>>(Vector<String>());
	Variant::add_constructor<VariantConstructor<Vector4, Vector4>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<Vector4, Vector4i>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<Vector4, double, double, double, double>>(Vector<String>{ "x", "y", "z", "w" });

	Variant::add_constructor<VariantConstructNoArgs<Vector4i>>(Vector<String>());
	Variant::add_constructor<VariantConstructor<Vector4i, Vector4i>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<Vector4i, Vector4>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<Vector4i, int64_t, int64_t, int64_t, int64_t>>(Vector<String>{ "x", "y", "z", "w" });

	Variant::add_constructor<VariantConstructNoArgs<Transform2D>>(Vector<String>());
	Variant::add_constructor<VariantConstructor<Transform2D, Transform2D>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<Transform2D, double, Vector2>>(Vector<String>{ "rotation", "position" });
	Variant::add_constructor<VariantConstructor<Transform2D, double, Vector2, double, Vector2>>(Vector<String>{ "rotation", "scale", "skew", "position" });
	Variant::add_constructor<VariantConstructor<Transform2D, Vector2, Vector2, Vector2>>(Vector<String>{ "x_axis", "y_axis", "origin" });

	Variant::add_constructor<VariantConstructNoArgs<Plane>>(Vector<String>());
	Variant::add_constructor<VariantConstructor<Plane, Plane>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<Plane, Vector3>>(Vector<String>{ "normal" });
	Variant::add_constructor<VariantConstructor<Plane, Vector3, double>>(Vector<String>{ "normal", "d" });
	Variant::add_constructor<VariantConstructor<Plane, Vector3, Vector3>>(Vector<String>{ "normal", "point" });
	Variant::add_constructor<VariantConstructor<Plane, Vector3, Vector3, Vector3>>(Vector<String>{ "point1", "point2", "point3" });
	Variant::add_constructor<VariantConstructor<Plane, double, double, double, double>>(Vector<String>{ "a", "b", "c", "d" });

	Variant::add_constructor<VariantConstructNoArgs<Quaternion>>(Vector<String>());
	Variant::add_constructor<VariantConstructor<Quaternion, Quaternion>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<Quaternion, Basis>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<Quaternion, Vector3, double>>(Vector<String>{ "axis", "angle" });
	Variant::add_constructor<VariantConstructor<Quaternion, Vector3, Vector3>>(Vector<String>{ "arc_from", "arc_to" });
	Variant::add_constructor<VariantConstructor<Quaternion, double, double, double, double>>(Vector<String>{ "x", "y", "z", "w" });

	Variant::add_constructor<VariantConstructNoArgs<::AABB>>(Vector<String>());
	Variant::add_constructor<VariantConstructor<::AABB, ::AABB>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<::AABB, Vector3, Vector3>>(Vector<String>{ "position", "size" });

	Variant::add_constructor<VariantConstructNoArgs<Basis>>(Vector<String>());
	Variant::add_constructor<VariantConstructor<Basis, Basis>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<Basis, Quaternion>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<Basis, Vector3, double>>(Vector<String>{ "axis", "angle" });
	Variant::add_constructor<VariantConstructor<Basis, Vector3, Vector3, Vector3>>(Vector<String>{ "x_axis", "y_axis", "z_axis" });

	Variant::add_constructor<VariantConstructNoArgs<Transform3D>>(Vector<String>());
	Variant::add_constructor<VariantConstructor<Transform3D, Transform3D>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<Transform3D, Basis, Vector3>>(Vector<String>{ "basis", "origin" });
	Variant::add_constructor<VariantConstructor<Transform3D, Vector3, Vector3, Vector3, Vector3>>(Vector<String>{ "x_axis", "y_axis", "z_axis", "origin" });
	Variant::add_constructor<VariantConstructor<Transform3D, Projection>>(Vector<String>{ "from" });

	Variant::add_constructor<VariantConstructNoArgs<Projection>>(Vector<String>());
	Variant::add_constructor<VariantConstructor<Projection, Projection>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<Projection, Transform3D>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<Projection, Vector4, Vector4, Vector4, Vector4>>(Vector<String>{ "x_axis", "y_axis", "z_axis", "w_axis" });

	Variant::add_constructor<VariantConstructNoArgs<Color>>(Vector<String>());
	Variant::add_constructor<VariantConstructor<Color, Color>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<Color, Color, double>>(Vector<String>{ "from", "alpha" });
	Variant::add_constructor<VariantConstructor<Color, double, double, double>>(Vector<String>{ "r", "g", "b" });
	Variant::add_constructor<VariantConstructor<Color, double, double, double, double>>(Vector<String>{ "r", "g", "b", "a" });
	Variant::add_constructor<VariantConstructor<Color, String>>(Vector<String>{ "code" });
	Variant::add_constructor<VariantConstructor<Color, String, double>>(Vector<String>{ "code", "alpha" });

	Variant::add_constructor<VariantConstructNoArgs<StringName>>(Vector<String>());
	Variant::add_constructor<VariantConstructor<StringName, StringName>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<StringName, String>>(Vector<String>{ "from" });

	Variant::add_constructor<VariantConstructNoArgs<NodePath>>(Vector<String>());
	Variant::add_constructor<VariantConstructor<NodePath, NodePath>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructor<NodePath, String>>(Vector<String>{ "from" });

	Variant::add_constructor<VariantConstructNoArgs<::RID>>(Vector<String>());
	Variant::add_constructor<VariantConstructor<::RID, ::RID>>(Vector<String>{ "from" });

	Variant::add_constructor<VariantConstructNoArgsObject>(Vector<String>());
	Variant::add_constructor<VariantConstructorObject>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructorNilObject>(Vector<String>{ "from" });

	Variant::add_constructor<VariantConstructNoArgs<Callable>>(Vector<String>());
	Variant::add_constructor<VariantConstructor<Callable, Callable>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructorCallableArgs<Callable>>(Vector<String>{ "object", "method" });

	Variant::add_constructor<VariantConstructNoArgs<Signal>>(Vector<String>());
	Variant::add_constructor<VariantConstructor<Signal, Signal>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructorCallableArgs<Signal>>(Vector<String>{ "object", "signal" });

	Variant::add_constructor<VariantConstructNoArgs<Dictionary>>(Vector<String>());
	Variant::add_constructor<VariantConstructor<Dictionary, Dictionary>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructorTypedDictionary>(Vector<String>{ "base", "key_type", "key_class_name", "key_script", "value_type", "value_class_name", "value_script" });

	Variant::add_constructor<VariantConstructNoArgs<Array>>(Vector<String>());
	Variant::add_constructor<VariantConstructor<Array, Array>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructorTypedArray>(Vector<String>{ "base", "type", "class_name", "script" });
	Variant::add_constructor<VariantConstructorToArray<PackedByteArray>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructorToArray<PackedInt32Array>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructorToArray<PackedInt64Array>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructorToArray<PackedFloat32Array>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructorToArray<PackedFloat64Array>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructorToArray<PackedStringArray>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructorToArray<PackedVector2Array>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructorToArray<PackedVector3Array>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructorToArray<PackedColorArray>>(Vector<String>{ "from" });
	Variant::add_constructor<VariantConstructorToArray<PackedVector4Array>>(Vector<String>{ "from" });

	add_packed_array_constructors<PackedByteArray>();
	add_packed_array_constructors<PackedInt32Array>();
	add_packed_array_constructors<PackedInt64Array>();
	add_packed_array_constructors<PackedFloat32Array>();
	add_packed_array_constructors<PackedFloat64Array>();
	add_packed_array_constructors<PackedStringArray>();
	add_packed_array_constructors<PackedVector2Array>();
	add_packed_array_constructors<PackedVector3Array>();
	add_packed_array_constructors<PackedColorArray>();
	add_packed_array_constructors<PackedVector4Array>();
}

void clear_constructors() {
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		construct_data[i].clear();
	}
}

void Variant::construct(Variant::Type p_type, Variant &base, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);

	const LocalVector<ConstructorRecord> &constructors = construct_data[p_type];
	const uint32_t count = constructors.size();
	for (uint32_t i = 0; i < count; i++) {
		const ConstructorRecord &c = constructors[i];
		if (c.argument_count != p_argcount) {
			continue;
		}
		// Registration order breaks ties: the first constructor that takes every argument wins.
		bool accepted = true;
		for (int j = 0; j < p_argcount; j++) {
			if (!Variant::can_convert_strict(p_args[j]->get_type(), c.get_argument_type(j))) {
				accepted = false;
				break;
			}
		}
		if (accepted) {
			c.construct(base, p_args, r_error);
			return;
		}
	}

	r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
}

int Variant::get_constructor_count(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	return (int)construct_data[p_type].size();
}

Variant::ValidatedConstructor Variant::get_validated_constructor(Variant::Type p_type, int p_constructor) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), nullptr);
	return construct_data[p_type][p_constructor].validated_construct;
}

Variant::PTRConstructor Variant::get_ptr_constructor(Variant::Type p_type, int p_constructor) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), nullptr);
	return construct_data[p_type][p_constructor].ptr_construct;
}

int Variant::get_constructor_argument_count(Variant::Type p_type, int p_constructor) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), -1);
	return construct_data[p_type][p_constructor].argument_count;
}

// An argument index outside the constructor's arguments is reported too, rather than
// answered with whatever the argument-type function makes of it.
Variant::Type Variant::get_constructor_argument_type(Variant::Type p_type, int p_constructor, int p_argument) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::VARIANT_MAX);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), Variant::VARIANT_MAX);
	const ConstructorRecord &c = construct_data[p_type][p_constructor];
	ERR_FAIL_INDEX_V(p_argument, c.argument_count, Variant::VARIANT_MAX);
	return c.get_argument_type(p_argument);
}

String Variant::get_constructor_argument_name(Variant::Type p_type, int p_constructor, int p_argument) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, String());
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), String());
	const ConstructorRecord &c = construct_data[p_type][p_constructor];
	ERR_FAIL_INDEX_V(p_argument, c.arg_names.size(), String());
	return c.arg_names[p_argument];
}

template <typename TList>
void Variant::get_constructor_list(Variant::Type p_type, TList *r_list) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);

	const String type_name = get_type_name(p_type);
	const LocalVector<ConstructorRecord> &constructors = construct_data[p_type];
	for (const ConstructorRecord &c : constructors) {
		MethodInfo mi;
		mi.name = type_name;
		mi.return_info = PropertyInfo(p_type, String());
		mi.flags = METHOD_FLAG_NORMAL;
		mi.id = 0;
		for (int j = 0; j < c.argument_count; j++) {
			mi.args.push_back(PropertyInfo(c.get_argument_type(j), c.arg_names[j]));
		}
		r_list->push_back(mi);
	}
}

template void Variant::get_constructor_list<List<MethodInfo>>(Variant::Type p_type, List<MethodInfo> *r_list);
