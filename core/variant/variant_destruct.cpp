#include "core/variant/variant_destruct.h"

// Static storage: every entry starts null; filled once at start-up, read-only afterwards.
static Variant::PTRDestructor destructor_table[Variant::VARIANT_MAX] = {};

template <typename T>
static void add_destructor(Variant::Type p_type) {
	destructor_table[p_type] = &VariantDestruct<T>::ptr_destruct;
}

void register_destructors() {
	add_destructor<String>(Variant::STRING);
	add_destructor<StringName>(Variant::STRING_NAME);
	add_destructor<NodePath>(Variant::NODE_PATH);
	add_destructor<Callable>(Variant::CALLABLE);
	add_destructor<Signal>(Variant::SIGNAL);
	add_destructor<Dictionary>(Variant::DICTIONARY);
	add_destructor<Array>(Variant::ARRAY);
	add_destructor<PackedByteArray>(Variant::PACKED_BYTE_ARRAY);
	add_destructor<PackedInt32Array>(Variant::PACKED_INT32_ARRAY);
	add_destructor<PackedInt64Array>(Variant::PACKED_INT64_ARRAY);
	add_destructor<PackedFloat32Array>(Variant::PACKED_FLOAT32_ARRAY);
	add_destructor<PackedFloat64Array>(Variant::PACKED_FLOAT64_ARRAY);
	add_destructor<PackedStringArray>(Variant::PACKED_STRING_ARRAY);
	add_destructor<PackedVector2Array>(Variant::PACKED_VECTOR2_ARRAY);
	add_destructor<PackedVector3Array>(Variant::PACKED_VECTOR3_ARRAY);
	add_destructor<PackedColorArray>(Variant::PACKED_COLOR_ARRAY);
	add_destructor<PackedVector4Array>(Variant::PACKED_VECTOR4_ARRAY);
}

void unregister_destructors() {
	// The entries are plain function addresses: nothing to release.
}

Variant::PTRDestructor Variant::get_ptr_destructor(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return destructor_table[p_type];
}

bool Variant::has_destructor(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return destructor_table[p_type] != nullptr;
}
