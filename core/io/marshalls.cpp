#include "core/io/marshalls.h"

#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/script_language.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"

// Header bits beside the type byte.
#define HEADER_TYPE_MASK 0xFF
#define HEADER_DATA_FLAG_64 (1 << 16)
#define HEADER_DATA_FLAG_OBJECT_AS_ID (1 << 16)
#define HEADER_DATA_FIELD_TYPED_ARRAY_MASK (0b11 << 16)
#define HEADER_DATA_FIELD_TYPED_ARRAY_SHIFT 16
#define HEADER_DATA_FIELD_TYPED_DICTIONARY_KEY_MASK (0b11 << 16)
#define HEADER_DATA_FIELD_TYPED_DICTIONARY_KEY_SHIFT 16
#define HEADER_DATA_FIELD_TYPED_DICTIONARY_VALUE_MASK (0b11 << 18)
#define HEADER_DATA_FIELD_TYPED_DICTIONARY_VALUE_SHIFT 18

enum ContainerTypeKind {
	CONTAINER_TYPE_KIND_NONE = 0,
	CONTAINER_TYPE_KIND_BUILTIN = 1,
	CONTAINER_TYPE_KIND_CLASS_NAME = 2,
	CONTAINER_TYPE_KIND_SCRIPT = 3,
};

// Counts that would overflow a 32-bit size once multiplied by the element size.
#define ERR_FAIL_MUL_OF(m_a, m_b, m_err) \
	ERR_FAIL_COND_V(((int32_t)(m_a)) < 0 || ((int32_t)(m_b)) <= 0 || ((int32_t)(m_a)) > 0x7fffffff / ((int32_t)(m_b)), m_err)
#define ERR_FAIL_ADD_OF(m_a, m_b, m_err) \
	ERR_FAIL_COND_V(((int32_t)(m_b)) < 0 || ((int32_t)(m_a)) < 0 || ((int32_t)(m_a)) > 0x7fffffff - ((int32_t)(m_b)), m_err)

void EncodedObjectAsID::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_object_id", "id"), &EncodedObjectAsID::_set_object_id_int);
	ClassDB::bind_method(D_METHOD("get_object_id"), &EncodedObjectAsID::_get_object_id_int);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "object_id"), "set_object_id", "get_object_id");
}

// The resource path a script reports, or empty when it has none.
static String _script_path(const Variant &p_script) {
	Object *script = p_script.get_validated_object();
	if (!script) {
		return String();
	}
	return script->get("resource_path");
}

/* Decoding */

Error _decode_string(const uint8_t *&r_buf, int &r_len, int *r_consumed, String &r_string) {
	int len = r_len;
	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);

	int32_t strlen = (int32_t)decode_uint32(r_buf);
	int32_t pad = 0;
	if (strlen % 4) {
		pad = 4 - strlen % 4;
	}
	r_buf += 4;
	len -= 4;

	ERR_FAIL_ADD_OF(strlen, pad, ERR_FILE_EOF);
	ERR_FAIL_COND_V(strlen < 0 || strlen + pad > len, ERR_FILE_EOF);

	String str;
	ERR_FAIL_COND_V(str.append_utf8((const char *)r_buf, strlen) != OK, ERR_INVALID_DATA);
	r_string = str;

	r_buf += strlen + pad;
	r_len = len - (strlen + pad);
	if (r_consumed) {
		*r_consumed += 4 + strlen + pad;
	}
	return OK;
}

struct DecodedContainerType {
	Variant::Type builtin_type = Variant::NIL;
	StringName class_name;
	Variant script;
};

static Error _decode_container_type(const uint8_t *&r_buf, int &r_len, int *r_consumed, bool p_allow_objects, uint32_t p_kind, DecodedContainerType &r_type) {
	switch (p_kind) {
		case CONTAINER_TYPE_KIND_NONE: {
		} break;
		case CONTAINER_TYPE_KIND_BUILTIN: {
			int len = r_len;
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			int32_t bt = (int32_t)decode_uint32(r_buf);
			ERR_FAIL_INDEX_V(bt, Variant::VARIANT_MAX, ERR_INVALID_DATA);
			r_type.builtin_type = (Variant::Type)bt;
			if (bt == Variant::OBJECT && !p_allow_objects) {
				r_type.class_name = EncodedObjectAsID::get_class_static();
			}
			r_buf += 4;
			r_len -= 4;
			if (r_consumed) {
				*r_consumed += 4;
			}
		} break;
		case CONTAINER_TYPE_KIND_CLASS_NAME: {
			String str;
			Error err = _decode_string(r_buf, r_len, r_consumed, str);
			if (err) {
				return err;
			}
			r_type.builtin_type = Variant::OBJECT;
			r_type.class_name = p_allow_objects ? StringName(str) : EncodedObjectAsID::get_class_static();
		} break;
		case CONTAINER_TYPE_KIND_SCRIPT: {
			String path;
			Error err = _decode_string(r_buf, r_len, r_consumed, path);
			if (err) {
				return err;
			}
			r_type.builtin_type = Variant::OBJECT;
			if (p_allow_objects) {
				ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://") || !ResourceLoader::exists(path, "Script"), ERR_INVALID_DATA, vformat("Invalid script path \"%s\".", path));
				r_type.script = ResourceLoader::load(path, "Script", ResourceFormatLoader::CACHE_MODE_REUSE);
				const Script *script = Object::cast_to<Script>(r_type.script.get_validated_object());
				if (!script) {
					r_type.script = Variant();
				}
				ERR_FAIL_COND_V_MSG(r_type.script.is_null(), ERR_INVALID_DATA, vformat("Can't load script at path \"%s\".", path));
				r_type.class_name = script->get_instance_base_type();
			} else {
				r_type.class_name = EncodedObjectAsID::get_class_static();
			}
		} break;
		default: {
			ERR_FAIL_V(ERR_INVALID_DATA);
		}
	}
	return OK;
}

// Reads K real components (floats, or doubles with the 64-bit flag) into p_out.
static void _read_reals(const uint8_t *&r_buf, bool p_double, real_t *p_out, int p_count) {
	for (int i = 0; i < p_count; i++) {
		if (p_double) {
			p_out[i] = (real_t)decode_double(r_buf);
			r_buf += 8;
		} else {
			p_out[i] = (real_t)decode_float(r_buf);
			r_buf += 4;
		}
	}
}

#define DECODE_REALS(m_count, m_out)                                                  \
	if (header & HEADER_DATA_FLAG_64) {                                               \
		ERR_FAIL_COND_V((size_t)len < sizeof(double) * m_count, ERR_INVALID_DATA);   \
	} else {                                                                          \
		ERR_FAIL_COND_V((size_t)len < sizeof(float) * m_count, ERR_INVALID_DATA);    \
	}                                                                                 \
	_read_reals(buf, header & HEADER_DATA_FLAG_64, m_out, m_count);                   \
	if (r_len) {                                                                      \
		(*r_len) += (header & HEADER_DATA_FLAG_64 ? 8 : 4) * m_count;                 \
	}

// Decodes a packed array of real-valued vectors of p_dim components.
#define DECODE_PACKED_REAL_VECTORS(m_type, m_dim)                                                              \
	{                                                                                                          \
		ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);                                                            \
		int32_t count = (int32_t)decode_uint32(buf);                                                           \
		buf += 4;                                                                                              \
		len -= 4;                                                                                              \
		bool is_double = header & HEADER_DATA_FLAG_64;                                                         \
		if (is_double) {                                                                                       \
			ERR_FAIL_MUL_OF(count, sizeof(double) * m_dim, ERR_INVALID_DATA);                                  \
			ERR_FAIL_COND_V(count < 0 || count * sizeof(double) * m_dim > (size_t)len, ERR_INVALID_DATA);      \
		} else {                                                                                               \
			ERR_FAIL_MUL_OF(count, sizeof(float) * m_dim, ERR_INVALID_DATA);                                   \
			ERR_FAIL_COND_V(count < 0 || count * sizeof(float) * m_dim > (size_t)len, ERR_INVALID_DATA);       \
		}                                                                                                      \
		Vector<m_type> data;                                                                                   \
		if (count) {                                                                                           \
			data.resize(count);                                                                                \
			m_type *w = data.ptrw();                                                                           \
			for (int32_t i = 0; i < count; i++) {                                                              \
				real_t comps[m_dim];                                                                           \
				_read_reals(buf, is_double, comps, m_dim);                                                     \
				for (int j = 0; j < m_dim; j++) {                                                              \
					w[i][j] = comps[j];                                                                        \
				}                                                                                              \
			}                                                                                                  \
		}                                                                                                      \
		if (r_len) {                                                                                           \
			(*r_len) += 4 + count * (is_double ? 8 : 4) * m_dim;                                               \
		}                                                                                                      \
		r_variant = data;                                                                                      \
	}

// Decodes a packed array of fixed-size numbers, each read by m_decode.
#define DECODE_PACKED_NUMBERS(m_type, m_size, m_decode)                      \
	{                                                                        \
		ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);                          \
		int32_t count = (int32_t)decode_uint32(buf);                         \
		buf += 4;                                                            \
		len -= 4;                                                            \
		ERR_FAIL_MUL_OF(count, m_size, ERR_INVALID_DATA);                    \
		ERR_FAIL_COND_V(count < 0 || count * m_size > len, ERR_INVALID_DATA); \
		Vector<m_type> data;                                                 \
		if (count) {                                                         \
			data.resize(count);                                              \
			m_type *w = data.ptrw();                                         \
			for (int32_t i = 0; i < count; i++) {                            \
				w[i] = m_decode(&buf[i * m_size]);                           \
			}                                                                \
		}                                                                    \
		r_variant = data;                                                    \
		if (r_len) {                                                         \
			(*r_len) += 4 + count * m_size;                                  \
		}                                                                    \
	}

// Frees a plain object built by the decoder unless it was handed over.
struct _DecodedObjectGuard {
	Object *obj = nullptr;
	~_DecodedObjectGuard() {
		if (obj) {
			memdelete(obj);
		}
	}
};

Error decode_variant(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len, bool p_allow_objects, int p_depth) {
	if (unlikely(p_depth > MARSHALLS_MAX_RECURSION_DEPTH)) {
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_depth > Variant::MAX_RECURSION_DEPTH\" is true. Returning: ERR_OUT_OF_MEMORY", "Variant is too deep. Bailing.");
		return ERR_OUT_OF_MEMORY;
	}

	const uint8_t *buf = p_buffer;
	int len = p_len;

	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);

	uint32_t header = decode_uint32(buf);
	ERR_FAIL_COND_V((header & 0xFF) >= Variant::VARIANT_MAX, ERR_INVALID_DATA);

	buf += 4;
	len -= 4;
	if (r_len) {
		*r_len = 4;
	}

	switch ((Variant::Type)(header & HEADER_TYPE_MASK)) {
		case Variant::NIL: {
			r_variant = Variant();
		} break;
		case Variant::BOOL: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			bool val = decode_uint32(buf) != 0;
			r_variant = val;
			if (r_len) {
				(*r_len) += 4;
			}
		} break;
		case Variant::INT: {
			if (header & HEADER_DATA_FLAG_64) {
				ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
				int64_t val = (int64_t)decode_uint64(buf);
				r_variant = val;
				if (r_len) {
					(*r_len) += 8;
				}
			} else {
				ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
				int32_t val = (int32_t)decode_uint32(buf);
				r_variant = (int64_t)val;
				if (r_len) {
					(*r_len) += 4;
				}
			}
		} break;
		case Variant::FLOAT: {
			if (header & HEADER_DATA_FLAG_64) {
				ERR_FAIL_COND_V((size_t)len < sizeof(double), ERR_INVALID_DATA);
				double val = decode_double(buf);
				r_variant = val;
				if (r_len) {
					(*r_len) += sizeof(double);
				}
			} else {
				ERR_FAIL_COND_V((size_t)len < sizeof(float), ERR_INVALID_DATA);
				float val = decode_float(buf);
				r_variant = val;
				if (r_len) {
					(*r_len) += sizeof(float);
				}
			}
		} break;
		case Variant::STRING: {
			String str;
			Error err = _decode_string(buf, len, r_len, str);
			if (err) {
				return err;
			}
			r_variant = str;
		} break;

		// Math types.
		case Variant::VECTOR2: {
			Vector2 val;
			DECODE_REALS(2, &val.x);
			r_variant = val;
		} break;
		case Variant::VECTOR2I: {
			ERR_FAIL_COND_V(len < 4 * 2, ERR_INVALID_DATA);
			Vector2i val;
			val.x = (int32_t)decode_uint32(&buf[0]);
			val.y = (int32_t)decode_uint32(&buf[4]);
			r_variant = val;
			if (r_len) {
				(*r_len) += 4 * 2;
			}
		} break;
		case Variant::RECT2: {
			real_t c[4];
			DECODE_REALS(4, c);
			r_variant = Rect2(c[0], c[1], c[2], c[3]);
		} break;
		case Variant::RECT2I: {
			ERR_FAIL_COND_V(len < 4 * 4, ERR_INVALID_DATA);
			Rect2i val;
			val.position.x = (int32_t)decode_uint32(&buf[0]);
			val.position.y = (int32_t)decode_uint32(&buf[4]);
			val.size.x = (int32_t)decode_uint32(&buf[8]);
			val.size.y = (int32_t)decode_uint32(&buf[12]);
			r_variant = val;
			if (r_len) {
				(*r_len) += 4 * 4;
			}
		} break;
		case Variant::VECTOR3: {
			real_t c[3];
			DECODE_REALS(3, c);
			r_variant = Vector3(c[0], c[1], c[2]);
		} break;
		case Variant::VECTOR3I: {
			ERR_FAIL_COND_V(len < 4 * 3, ERR_INVALID_DATA);
			Vector3i val;
			val.x = (int32_t)decode_uint32(&buf[0]);
			val.y = (int32_t)decode_uint32(&buf[4]);
			val.z = (int32_t)decode_uint32(&buf[8]);
			r_variant = val;
			if (r_len) {
				(*r_len) += 4 * 3;
			}
		} break;
		case Variant::TRANSFORM2D: {
			real_t c[6];
			DECODE_REALS(6, c);
			Transform2D val;
			for (int i = 0; i < 3; i++) {
				val.columns[i].x = c[i * 2 + 0];
				val.columns[i].y = c[i * 2 + 1];
			}
			r_variant = val;
		} break;
		case Variant::VECTOR4: {
			real_t c[4];
			DECODE_REALS(4, c);
			r_variant = Vector4(c[0], c[1], c[2], c[3]);
		} break;
		case Variant::VECTOR4I: {
			ERR_FAIL_COND_V(len < 4 * 4, ERR_INVALID_DATA);
			Vector4i val;
			val.x = (int32_t)decode_uint32(&buf[0]);
			val.y = (int32_t)decode_uint32(&buf[4]);
			val.z = (int32_t)decode_uint32(&buf[8]);
			val.w = (int32_t)decode_uint32(&buf[12]);
			r_variant = val;
			if (r_len) {
				(*r_len) += 4 * 4;
			}
		} break;
		case Variant::PLANE: {
			real_t c[4];
			DECODE_REALS(4, c);
			r_variant = Plane(c[0], c[1], c[2], c[3]);
		} break;
		case Variant::QUATERNION: {
			real_t c[4];
			DECODE_REALS(4, c);
			r_variant = Quaternion(c[0], c[1], c[2], c[3]);
		} break;
		case Variant::AABB: {
			real_t c[6];
			DECODE_REALS(6, c);
			r_variant = ::AABB(Vector3(c[0], c[1], c[2]), Vector3(c[3], c[4], c[5]));
		} break;
		case Variant::BASIS: {
			real_t c[9];
			DECODE_REALS(9, c);
			Basis val;
			for (int i = 0; i < 3; i++) {
				for (int j = 0; j < 3; j++) {
					val.rows[i][j] = c[i * 3 + j];
				}
			}
			r_variant = val;
		} break;
		case Variant::TRANSFORM3D: {
			real_t c[12];
			DECODE_REALS(12, c);
			Transform3D val;
			for (int i = 0; i < 3; i++) {
				for (int j = 0; j < 3; j++) {
					val.basis.rows[i][j] = c[i * 3 + j];
				}
			}
			val.origin = Vector3(c[9], c[10], c[11]);
			r_variant = val;
		} break;
		case Variant::PROJECTION: {
			real_t c[16];
			DECODE_REALS(16, c);
			Projection val;
			for (int i = 0; i < 4; i++) {
				for (int j = 0; j < 4; j++) {
					val.columns[i][j] = c[i * 4 + j];
				}
			}
			r_variant = val;
		} break;

		// Misc types.
		case Variant::COLOR: {
			ERR_FAIL_COND_V(len < 4 * 4, ERR_INVALID_DATA);
			Color val;
			val.r = decode_float(&buf[0]);
			val.g = decode_float(&buf[4]);
			val.b = decode_float(&buf[8]);
			val.a = decode_float(&buf[12]);
			r_variant = val;
			if (r_len) {
				(*r_len) += 4 * 4;
			}
		} break;
		case Variant::STRING_NAME: {
			String str;
			Error err = _decode_string(buf, len, r_len, str);
			if (err) {
				return err;
			}
			r_variant = StringName(str);
		} break;
		case Variant::NODE_PATH: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			uint32_t strlen = decode_uint32(buf);
			if (!(strlen & 0x80000000)) {
				ERR_FAIL_V(ERR_INVALID_DATA);
			}
			ERR_FAIL_COND_V(len < 12, ERR_INVALID_DATA);

			uint32_t namecount = strlen & 0x7FFFFFFF;
			uint64_t subnamecount = decode_uint32(buf + 4);
			uint32_t np_flags = decode_uint32(buf + 8);
			if (np_flags & 2) {
				subnamecount++;
			}
			buf += 12;
			len -= 12;
			if (r_len) {
				(*r_len) += 12;
			}

			// Every name takes at least 4 bytes, so a hostile count ends at the buffer's end.
			Vector<StringName> names;
			Vector<StringName> subnames;
			uint64_t total = (uint64_t)namecount + subnamecount;
			for (uint64_t i = 0; i < total; i++) {
				String str;
				Error err = _decode_string(buf, len, r_len, str);
				if (err) {
					return err;
				}
				if (i < namecount) {
					names.push_back(str);
				} else {
					subnames.push_back(str);
				}
			}
			r_variant = NodePath(names, subnames, np_flags & 1);
		} break;
		case Variant::RID: {
			ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
			uint64_t id = decode_uint64(buf);
			if (r_len) {
				(*r_len) += 8;
			}
			r_variant = ::RID::from_uint64(id);
		} break;
		case Variant::OBJECT: {
			if (header & HEADER_DATA_FLAG_OBJECT_AS_ID) {
				ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
				ObjectID val = ObjectID(decode_uint64(buf));
				if (r_len) {
					(*r_len) += 8;
				}
				if (val.is_null()) {
					r_variant = (Object *)nullptr;
				} else {
					Ref<EncodedObjectAsID> obj_as_id;
					obj_as_id.instantiate();
					obj_as_id->set_object_id(val);
					r_variant = obj_as_id;
				}
			} else {
				ERR_FAIL_COND_V(!p_allow_objects, ERR_UNAUTHORIZED);

				String str;
				Error err = _decode_string(buf, len, r_len, str);
				if (err) {
					return err;
				}

				if (str.is_empty()) {
					r_variant = (Object *)nullptr;
				} else {
					ERR_FAIL_COND_V(!ClassDB::can_instantiate(str), ERR_INVALID_DATA);

					Object *obj = ClassDB::instantiate(str);
					ERR_FAIL_NULL_V(obj, ERR_UNAVAILABLE);

					// A counted instance dies with its last reference; a plain one through the guard.
					Ref<RefCounted> ref;
					_DecodedObjectGuard guard;
					if (obj->is_ref_counted()) {
						ref = Ref<RefCounted>(Object::cast_to<RefCounted>(obj));
					} else {
						guard.obj = obj;
					}

					ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
					int32_t count = (int32_t)decode_uint32(buf);
					buf += 4;
					len -= 4;
					if (r_len) {
						(*r_len) += 4;
					}

					for (int i = 0; i < count; i++) {
						str = String();
						err = _decode_string(buf, len, r_len, str);
						if (err) {
							return err;
						}

						Variant value;
						int used;
						err = decode_variant(value, buf, len, &used, p_allow_objects, p_depth + 1);
						if (err) {
							return err;
						}
						buf += used;
						len -= used;
						if (r_len) {
							(*r_len) += used;
						}

						if (str == "script" && value.get_type() != Variant::NIL) {
							ERR_FAIL_COND_V_MSG(value.get_type() != Variant::STRING, ERR_INVALID_DATA, "Invalid value for \"script\" property, expected script path as String.");
							String path = value;
							ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://") || !ResourceLoader::exists(path, "Script"), ERR_INVALID_DATA, vformat("Invalid script path \"%s\".", path));
							Ref<Script> script = ResourceLoader::load(path, "Script", ResourceFormatLoader::CACHE_MODE_REUSE);
							ERR_FAIL_COND_V_MSG(script.is_null(), ERR_INVALID_DATA, vformat("Can't load script at path \"%s\".", path));
							obj->set_script(script);
						} else {
							obj->set(str, value);
						}
					}

					if (ref.is_valid()) {
						r_variant = ref;
					} else {
						guard.obj = nullptr;
						r_variant = obj;
					}
				}
			}
		} break;
		case Variant::CALLABLE: {
			r_variant = Callable();
		} break;
		case Variant::SIGNAL: {
			String name;
			Error err = _decode_string(buf, len, r_len, name);
			if (err) {
				return err;
			}

			ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
			ObjectID id = ObjectID(decode_uint64(buf));
			if (r_len) {
				(*r_len) += 8;
			}
			r_variant = Signal(id, StringName(name));
		} break;
		case Variant::DICTIONARY: {
			DecodedContainerType key_type;
			DecodedContainerType value_type;
			{
				uint32_t key_kind = (header & HEADER_DATA_FIELD_TYPED_DICTIONARY_KEY_MASK) >> HEADER_DATA_FIELD_TYPED_DICTIONARY_KEY_SHIFT;
				Error err = _decode_container_type(buf, len, r_len, p_allow_objects, key_kind, key_type);
				if (err) {
					return err;
				}
				uint32_t value_kind = (header & HEADER_DATA_FIELD_TYPED_DICTIONARY_VALUE_MASK) >> HEADER_DATA_FIELD_TYPED_DICTIONARY_VALUE_SHIFT;
				err = _decode_container_type(buf, len, r_len, p_allow_objects, value_kind, value_type);
				if (err) {
					return err;
				}
			}

			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			int32_t count = (int32_t)(decode_uint32(buf) & 0x7FFFFFFF);
			buf += 4;
			len -= 4;
			if (r_len) {
				(*r_len) += 4;
			}

			Dictionary dict;
			if (key_type.builtin_type != Variant::NIL || value_type.builtin_type != Variant::NIL) {
				dict.set_typed(key_type.builtin_type, key_type.class_name, key_type.script, value_type.builtin_type, value_type.class_name, value_type.script);
			}

			for (int i = 0; i < count; i++) {
				Variant key, value;

				int used;
				Error err = decode_variant(key, buf, len, &used, p_allow_objects, p_depth + 1);
				ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
				buf += used;
				len -= used;
				if (r_len) {
					(*r_len) += used;
				}

				err = decode_variant(value, buf, len, &used, p_allow_objects, p_depth + 1);
				ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
				buf += used;
				len -= used;
				if (r_len) {
					(*r_len) += used;
				}

				dict[key] = value;
			}
			r_variant = dict;
		} break;
		case Variant::ARRAY: {
			DecodedContainerType type;
			{
				uint32_t kind = (header & HEADER_DATA_FIELD_TYPED_ARRAY_MASK) >> HEADER_DATA_FIELD_TYPED_ARRAY_SHIFT;
				Error err = _decode_container_type(buf, len, r_len, p_allow_objects, kind, type);
				if (err) {
					return err;
				}
			}

			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			int32_t count = (int32_t)(decode_uint32(buf) & 0x7FFFFFFF);
			buf += 4;
			len -= 4;
			if (r_len) {
				(*r_len) += 4;
			}

			Array array;
			if (type.builtin_type != Variant::NIL) {
				array.set_typed(type.builtin_type, type.class_name, type.script);
			}

			for (int i = 0; i < count; i++) {
				int used = 0;
				Variant v;
				Error err = decode_variant(v, buf, len, &used, p_allow_objects, p_depth + 1);
				ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
				buf += used;
				len -= used;
				array.push_back(v);
				if (r_len) {
					(*r_len) += used;
				}
			}
			r_variant = array;
		} break;

		// Packed arrays.
		case Variant::PACKED_BYTE_ARRAY: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			int32_t count = (int32_t)decode_uint32(buf);
			buf += 4;
			len -= 4;
			ERR_FAIL_COND_V(count < 0 || count > len, ERR_INVALID_DATA);

			Vector<uint8_t> data;
			if (count) {
				data.resize(count);
				memcpy(data.ptrw(), buf, count);
			}
			r_variant = data;

			if (r_len) {
				// The padding counts even when the buffer ends before it.
				if (count % 4) {
					(*r_len) += 4 - count % 4;
				}
				(*r_len) += 4 + count;
			}
		} break;
		case Variant::PACKED_INT32_ARRAY:
			DECODE_PACKED_NUMBERS(int32_t, 4, (int32_t)decode_uint32);
			break;
		case Variant::PACKED_INT64_ARRAY:
			DECODE_PACKED_NUMBERS(int64_t, 8, (int64_t)decode_uint64);
			break;
		case Variant::PACKED_FLOAT32_ARRAY:
			DECODE_PACKED_NUMBERS(float, 4, decode_float);
			break;
		case Variant::PACKED_FLOAT64_ARRAY:
			DECODE_PACKED_NUMBERS(double, 8, decode_double);
			break;
		case Variant::PACKED_STRING_ARRAY: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			int32_t count = (int32_t)decode_uint32(buf);
			buf += 4;
			len -= 4;
			if (r_len) {
				(*r_len) += 4;
			}

			// Every element takes at least 4 bytes, so a hostile count ends at the buffer's end.
			Vector<String> strings;
			for (int32_t i = 0; i < count; i++) {
				String str;
				Error err = _decode_string(buf, len, r_len, str);
				if (err) {
					return err;
				}
				strings.push_back(str);
			}
			r_variant = strings;
		} break;
		case Variant::PACKED_VECTOR2_ARRAY:
			DECODE_PACKED_REAL_VECTORS(Vector2, 2);
			break;
		case Variant::PACKED_VECTOR3_ARRAY:
			DECODE_PACKED_REAL_VECTORS(Vector3, 3);
			break;
		case Variant::PACKED_COLOR_ARRAY: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			int32_t count = (int32_t)decode_uint32(buf);
			buf += 4;
			len -= 4;
			ERR_FAIL_MUL_OF(count, 4 * 4, ERR_INVALID_DATA);
			ERR_FAIL_COND_V(count < 0 || count * 4 * 4 > len, ERR_INVALID_DATA);

			Vector<Color> data;
			if (count) {
				data.resize(count);
				Color *w = data.ptrw();
				for (int32_t i = 0; i < count; i++) {
					w[i].r = decode_float(buf + i * 4 * 4 + 0);
					w[i].g = decode_float(buf + i * 4 * 4 + 4);
					w[i].b = decode_float(buf + i * 4 * 4 + 8);
					w[i].a = decode_float(buf + i * 4 * 4 + 12);
				}
			}
			r_variant = data;
			if (r_len) {
				(*r_len) += 4 + count * 4 * 4;
			}
		} break;
		case Variant::PACKED_VECTOR4_ARRAY:
			DECODE_PACKED_REAL_VECTORS(Vector4, 4);
			break;
		default: {
			ERR_FAIL_V(ERR_BUG);
		}
	}

	return OK;
}

/* Encoding */

void encode_string_field(const String &p_string, uint8_t *&r_buffer, int &r_len) {
	CharString utf8 = p_string.utf8();
	int n = utf8.length();
	if (r_buffer) {
		encode_uint32(n, r_buffer);
		r_buffer += 4;
		memcpy(r_buffer, utf8.get_data(), n);
		r_buffer += n;
	}
	r_len += 4 + n;
	while (r_len % 4) {
		r_len++;
		if (r_buffer) {
			*(r_buffer++) = 0;
		}
	}
}

static uint32_t _container_type_kind(Variant::Type p_builtin, const StringName &p_class_name, const Variant &p_script, bool p_full_objects) {
	if (p_builtin == Variant::NIL) {
		return CONTAINER_TYPE_KIND_NONE;
	}
	// A container without a script may still hold it as a null object value.
	if (p_script.get_type() == Variant::OBJECT && p_script.get_validated_object() != nullptr) {
		return p_full_objects ? CONTAINER_TYPE_KIND_SCRIPT : CONTAINER_TYPE_KIND_CLASS_NAME;
	}
	if (!String(p_class_name).is_empty()) {
		return CONTAINER_TYPE_KIND_CLASS_NAME;
	}
	return CONTAINER_TYPE_KIND_BUILTIN;
}

static Error _encode_container_type(Variant::Type p_builtin, const StringName &p_class_name, const Variant &p_script, uint8_t *&r_buffer, int &r_len, bool p_full_objects) {
	switch (_container_type_kind(p_builtin, p_class_name, p_script, p_full_objects)) {
		case CONTAINER_TYPE_KIND_NONE:
			break;
		case CONTAINER_TYPE_KIND_BUILTIN:
			if (r_buffer) {
				encode_uint32(p_builtin, r_buffer);
				r_buffer += 4;
			}
			r_len += 4;
			break;
		case CONTAINER_TYPE_KIND_CLASS_NAME:
			if (p_full_objects) {
				encode_string_field(String(p_class_name), r_buffer, r_len);
			} else {
				encode_string_field(EncodedObjectAsID::get_class_static(), r_buffer, r_len);
			}
			break;
		case CONTAINER_TYPE_KIND_SCRIPT: {
			String path = _script_path(p_script);
			ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), ERR_UNAVAILABLE, "Failed to encode a path to a custom script for a container type.");
			encode_string_field(path, r_buffer, r_len);
		} break;
	}
	return OK;
}

static void _encode_reals(const real_t *p_values, int p_count, uint8_t *&r_buffer, int &r_len) {
	if (r_buffer) {
		for (int i = 0; i < p_count; i++) {
			encode_float(p_values[i], r_buffer);
			r_buffer += 4;
		}
	}
	r_len += 4 * p_count;
}

// Encodes one nested value behind the running cursor.
// Writes a packed array of fixed-size numbers: the count, then each element through
// p_encode. r_buf moves past the count only; nothing is written after a packed array.
template <typename T, int SIZE, typename TEncode>
static void _encode_packed_numbers(const Variant &p_variant, uint8_t *&r_buf, int &r_len, TEncode p_encode) {
	Vector<T> data = p_variant;
	int datalen = data.size();
	if (r_buf) {
		encode_uint32(datalen, r_buf);
		r_buf += 4;
		for (int i = 0; i < datalen; i++) {
			p_encode(data[i], &r_buf[i * SIZE]);
		}
	}
	r_len += 4 + datalen * SIZE;
}

#define ENCODE_NESTED(m_value)                                                         \
	{                                                                                  \
		int len;                                                                       \
		Error err = encode_variant(m_value, buf, len, p_full_objects, p_depth + 1);    \
		ERR_FAIL_COND_V(err, err);                                                     \
		ERR_FAIL_COND_V(len % 4, ERR_BUG);                                             \
		r_len += len;                                                                  \
		if (buf) {                                                                     \
			buf += len;                                                                \
		}                                                                              \
	}

Error encode_variant(const Variant &p_variant, uint8_t *r_buffer, int &r_len, bool p_full_objects, int p_depth) {
	if (unlikely(p_depth > MARSHALLS_MAX_RECURSION_DEPTH)) {
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_depth > Variant::MAX_RECURSION_DEPTH\" is true. Returning: ERR_OUT_OF_MEMORY", "Potential infinite recursion detected. Bailing.");
		return ERR_OUT_OF_MEMORY;
	}

	uint8_t *buf = r_buffer;
	r_len = 0;

	uint32_t header = (uint32_t)p_variant.get_type();

	switch (p_variant.get_type()) {
		case Variant::INT: {
			int64_t val = p_variant;
			if (val > (int64_t)INT32_MAX || val < (int64_t)INT32_MIN) {
				header |= HEADER_DATA_FLAG_64;
			}
		} break;
		case Variant::FLOAT: {
			double d = p_variant;
			float f = (float)d;
			// NaN never compares equal, so it always takes the double form.
			if (double(f) != d) {
				header |= HEADER_DATA_FLAG_64;
			}
		} break;
		case Variant::OBJECT: {
			Object *obj = p_variant.get_validated_object();
			if (!obj) {
				// A null or freed object is a lone Nil header in every mode.
				if (buf) {
					encode_uint32(Variant::NIL, buf);
				}
				r_len = 4;
				return OK;
			}
			if (!p_full_objects) {
				header |= HEADER_DATA_FLAG_OBJECT_AS_ID;
			}
		} break;
		case Variant::DICTIONARY: {
			Dictionary dict = p_variant;
			uint32_t key_kind = _container_type_kind((Variant::Type)dict.get_typed_key_builtin(), dict.get_typed_key_class_name(), dict.get_typed_key_script(), p_full_objects);
			uint32_t value_kind = _container_type_kind((Variant::Type)dict.get_typed_value_builtin(), dict.get_typed_value_class_name(), dict.get_typed_value_script(), p_full_objects);
			header |= key_kind << HEADER_DATA_FIELD_TYPED_DICTIONARY_KEY_SHIFT;
			header |= value_kind << HEADER_DATA_FIELD_TYPED_DICTIONARY_VALUE_SHIFT;
		} break;
		case Variant::ARRAY: {
			Array array = p_variant;
			uint32_t kind = _container_type_kind((Variant::Type)array.get_typed_builtin(), array.get_typed_class_name(), array.get_typed_script(), p_full_objects);
			header |= kind << HEADER_DATA_FIELD_TYPED_ARRAY_SHIFT;
		} break;
		default: {
		}
	}

	if (buf) {
		encode_uint32(header, buf);
		buf += 4;
	}
	r_len += 4;

	switch (p_variant.get_type()) {
		case Variant::NIL: {
		} break;
		case Variant::BOOL: {
			if (buf) {
				encode_uint32(p_variant.operator bool(), buf);
			}
			r_len += 4;
		} break;
		case Variant::INT: {
			int64_t val = p_variant;
			if (header & HEADER_DATA_FLAG_64) {
				if (buf) {
					encode_uint64((uint64_t)val, buf);
				}
				r_len += 8;
			} else {
				if (buf) {
					encode_uint32((uint32_t)(int32_t)val, buf);
				}
				r_len += 4;
			}
		} break;
		case Variant::FLOAT: {
			double d = p_variant;
			if (header & HEADER_DATA_FLAG_64) {
				if (buf) {
					encode_double(d, buf);
				}
				r_len += 8;
			} else {
				if (buf) {
					encode_float((float)d, buf);
				}
				r_len += 4;
			}
		} break;
		case Variant::STRING:
		case Variant::STRING_NAME: {
			encode_string_field(p_variant, buf, r_len);
		} break;

		// Math types.
		case Variant::VECTOR2: {
			Vector2 v = p_variant;
			real_t c[2] = { v.x, v.y };
			_encode_reals(c, 2, buf, r_len);
		} break;
		case Variant::VECTOR2I: {
			Vector2i v = p_variant;
			if (buf) {
				encode_uint32((uint32_t)v.x, &buf[0]);
				encode_uint32((uint32_t)v.y, &buf[4]);
			}
			r_len += 4 * 2;
		} break;
		case Variant::RECT2: {
			Rect2 r = p_variant;
			real_t c[4] = { r.position.x, r.position.y, r.size.x, r.size.y };
			_encode_reals(c, 4, buf, r_len);
		} break;
		case Variant::RECT2I: {
			Rect2i r = p_variant;
			if (buf) {
				encode_uint32((uint32_t)r.position.x, &buf[0]);
				encode_uint32((uint32_t)r.position.y, &buf[4]);
				encode_uint32((uint32_t)r.size.x, &buf[8]);
				encode_uint32((uint32_t)r.size.y, &buf[12]);
			}
			r_len += 4 * 4;
		} break;
		case Variant::VECTOR3: {
			Vector3 v = p_variant;
			real_t c[3] = { v.x, v.y, v.z };
			_encode_reals(c, 3, buf, r_len);
		} break;
		case Variant::VECTOR3I: {
			Vector3i v = p_variant;
			if (buf) {
				encode_uint32((uint32_t)v.x, &buf[0]);
				encode_uint32((uint32_t)v.y, &buf[4]);
				encode_uint32((uint32_t)v.z, &buf[8]);
			}
			r_len += 4 * 3;
		} break;
		case Variant::TRANSFORM2D: {
			Transform2D t = p_variant;
			real_t c[6];
			for (int i = 0; i < 3; i++) {
				c[i * 2 + 0] = t.columns[i].x;
				c[i * 2 + 1] = t.columns[i].y;
			}
			_encode_reals(c, 6, buf, r_len);
		} break;
		case Variant::VECTOR4: {
			Vector4 v = p_variant;
			real_t c[4] = { v.x, v.y, v.z, v.w };
			_encode_reals(c, 4, buf, r_len);
		} break;
		case Variant::VECTOR4I: {
			Vector4i v = p_variant;
			if (buf) {
				encode_uint32((uint32_t)v.x, &buf[0]);
				encode_uint32((uint32_t)v.y, &buf[4]);
				encode_uint32((uint32_t)v.z, &buf[8]);
				encode_uint32((uint32_t)v.w, &buf[12]);
			}
			r_len += 4 * 4;
		} break;
		case Variant::PLANE: {
			Plane p = p_variant;
			real_t c[4] = { p.normal.x, p.normal.y, p.normal.z, p.d };
			_encode_reals(c, 4, buf, r_len);
		} break;
		case Variant::QUATERNION: {
			Quaternion q = p_variant;
			real_t c[4] = { q.x, q.y, q.z, q.w };
			_encode_reals(c, 4, buf, r_len);
		} break;
		case Variant::AABB: {
			::AABB aabb = p_variant;
			real_t c[6] = { aabb.position.x, aabb.position.y, aabb.position.z, aabb.size.x, aabb.size.y, aabb.size.z };
			_encode_reals(c, 6, buf, r_len);
		} break;
		case Variant::BASIS: {
			Basis b = p_variant;
			real_t c[9];
			for (int i = 0; i < 3; i++) {
				for (int j = 0; j < 3; j++) {
					c[i * 3 + j] = b.rows[i][j];
				}
			}
			_encode_reals(c, 9, buf, r_len);
		} break;
		case Variant::TRANSFORM3D: {
			Transform3D t = p_variant;
			real_t c[12];
			for (int i = 0; i < 3; i++) {
				for (int j = 0; j < 3; j++) {
					c[i * 3 + j] = t.basis.rows[i][j];
				}
			}
			c[9] = t.origin.x;
			c[10] = t.origin.y;
			c[11] = t.origin.z;
			_encode_reals(c, 12, buf, r_len);
		} break;
		case Variant::PROJECTION: {
			Projection p = p_variant;
			real_t c[16];
			for (int i = 0; i < 4; i++) {
				for (int j = 0; j < 4; j++) {
					c[i * 4 + j] = p.columns[i][j];
				}
			}
			_encode_reals(c, 16, buf, r_len);
		} break;

		// Misc types.
		case Variant::COLOR: {
			Color c = p_variant;
			if (buf) {
				encode_float(c.r, &buf[0]);
				encode_float(c.g, &buf[4]);
				encode_float(c.b, &buf[8]);
				encode_float(c.a, &buf[12]);
			}
			r_len += 4 * 4;
		} break;
		case Variant::NODE_PATH: {
			NodePath np = p_variant;
			if (buf) {
				encode_uint32(uint32_t(np.get_name_count()) | 0x80000000, &buf[0]);
				encode_uint32(np.get_subname_count(), &buf[4]);
				encode_uint32(np.is_absolute() ? 1 : 0, &buf[8]);
				buf += 12;
			}
			r_len += 12;

			int total = np.get_name_count() + np.get_subname_count();
			for (int i = 0; i < total; i++) {
				String str;
				if (i < np.get_name_count()) {
					str = np.get_name(i);
				} else {
					str = np.get_subname(i - np.get_name_count());
				}
				encode_string_field(str, buf, r_len);
			}
		} break;
		case Variant::RID: {
			::RID rid = p_variant;
			if (buf) {
				encode_uint64(rid.get_id(), buf);
			}
			r_len += 8;
		} break;
		case Variant::OBJECT: {
			Object *obj = p_variant.get_validated_object();
			if (!p_full_objects) {
				if (buf) {
					encode_uint64((uint64_t)obj->get_instance_id(), buf);
				}
				r_len += 8;
				break;
			}

			ERR_FAIL_COND_V(!ClassDB::can_instantiate(obj->get_class()), ERR_INVALID_PARAMETER);

			List<PropertyInfo> props;
			obj->get_property_list(&props);

			int pc = 0;
			for (const PropertyInfo &E : props) {
				if (E.usage & PROPERTY_USAGE_STORAGE) {
					pc++;
				}
			}

			encode_string_field(obj->get_class(), buf, r_len);

			if (buf) {
				encode_uint32(pc, buf);
				buf += 4;
			}
			r_len += 4;

			for (const PropertyInfo &E : props) {
				if (!(E.usage & PROPERTY_USAGE_STORAGE)) {
					continue;
				}

				encode_string_field(E.name, buf, r_len);

				Variant value;
				if (E.name == "script") {
					Variant script = obj->get_script();
					if (script.get_type() != Variant::NIL) {
						String path = _script_path(script);
						ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), ERR_UNAVAILABLE, "Failed to encode a path to a custom script.");
						value = path;
					}
				} else {
					value = obj->get(E.name);
				}

				ENCODE_NESTED(value);
			}
		} break;
		case Variant::CALLABLE: {
		} break;
		case Variant::SIGNAL: {
			Signal signal = p_variant;
			encode_string_field(String(signal.get_name()), buf, r_len);
			if (buf) {
				encode_uint64((uint64_t)signal.get_object_id(), buf);
				buf += 8;
			}
			r_len += 8;
		} break;
		case Variant::DICTIONARY: {
			Dictionary dict = p_variant;
			{
				Error err = _encode_container_type((Variant::Type)dict.get_typed_key_builtin(), dict.get_typed_key_class_name(), dict.get_typed_key_script(), buf, r_len, p_full_objects);
				if (err) {
					return err;
				}
				err = _encode_container_type((Variant::Type)dict.get_typed_value_builtin(), dict.get_typed_value_class_name(), dict.get_typed_value_script(), buf, r_len, p_full_objects);
				if (err) {
					return err;
				}
			}

			if (buf) {
				encode_uint32(uint32_t(dict.size()), buf);
				buf += 4;
			}
			r_len += 4;

			for (const KeyValue<Variant, Variant> &kv : dict) {
				ENCODE_NESTED(kv.key);
				ENCODE_NESTED(kv.value);
			}
		} break;
		case Variant::ARRAY: {
			Array array = p_variant;
			{
				Error err = _encode_container_type((Variant::Type)array.get_typed_builtin(), array.get_typed_class_name(), array.get_typed_script(), buf, r_len, p_full_objects);
				if (err) {
					return err;
				}
			}

			if (buf) {
				encode_uint32(uint32_t(array.size()), buf);
				buf += 4;
			}
			r_len += 4;

			for (int i = 0; i < array.size(); i++) {
				ENCODE_NESTED(array[i]);
			}
		} break;

		// Packed arrays.
		case Variant::PACKED_BYTE_ARRAY: {
			Vector<uint8_t> data = p_variant;
			int datalen = data.size();
			if (buf) {
				encode_uint32(datalen, buf);
				buf += 4;
				if (datalen) {
					memcpy(buf, data.ptr(), datalen);
				}
				buf += datalen;
			}
			r_len += 4 + datalen;
			while (r_len % 4) {
				r_len++;
				if (buf) {
					*(buf++) = 0;
				}
			}
		} break;
		case Variant::PACKED_INT32_ARRAY:
			_encode_packed_numbers<int32_t, 4>(p_variant, buf, r_len, [](int32_t p_value, uint8_t *p_dst) { encode_uint32((uint32_t)p_value, p_dst); });
			break;
		case Variant::PACKED_INT64_ARRAY:
			_encode_packed_numbers<int64_t, 8>(p_variant, buf, r_len, [](int64_t p_value, uint8_t *p_dst) { encode_uint64((uint64_t)p_value, p_dst); });
			break;
		case Variant::PACKED_FLOAT32_ARRAY:
			_encode_packed_numbers<float, 4>(p_variant, buf, r_len, [](float p_value, uint8_t *p_dst) { encode_float(p_value, p_dst); });
			break;
		case Variant::PACKED_FLOAT64_ARRAY:
			_encode_packed_numbers<double, 8>(p_variant, buf, r_len, [](double p_value, uint8_t *p_dst) { encode_double(p_value, p_dst); });
			break;
		case Variant::PACKED_STRING_ARRAY: {
			Vector<String> data = p_variant;
			int datalen = data.size();
			if (buf) {
				encode_uint32(datalen, buf);
				buf += 4;
			}
			r_len += 4;

			// Each element keeps its terminating zero inside the counted length.
			for (int i = 0; i < datalen; i++) {
				CharString utf8 = data[i].utf8();
				int n = utf8.length() + 1;
				if (buf) {
					encode_uint32(n, buf);
					buf += 4;
					memcpy(buf, utf8.get_data(), n - 1);
					buf[n - 1] = 0;
					buf += n;
				}
				r_len += 4 + n;
				while (r_len % 4) {
					r_len++;
					if (buf) {
						*(buf++) = 0;
					}
				}
			}
		} break;
		case Variant::PACKED_VECTOR2_ARRAY: {
			Vector<Vector2> data = p_variant;
			int datalen = data.size();
			if (buf) {
				encode_uint32(datalen, buf);
				buf += 4;
			}
			r_len += 4;
			for (int i = 0; i < datalen; i++) {
				real_t c[2] = { data[i].x, data[i].y };
				_encode_reals(c, 2, buf, r_len);
			}
		} break;
		case Variant::PACKED_VECTOR3_ARRAY: {
			Vector<Vector3> data = p_variant;
			int datalen = data.size();
			if (buf) {
				encode_uint32(datalen, buf);
				buf += 4;
			}
			r_len += 4;
			for (int i = 0; i < datalen; i++) {
				real_t c[3] = { data[i].x, data[i].y, data[i].z };
				_encode_reals(c, 3, buf, r_len);
			}
		} break;
		case Variant::PACKED_COLOR_ARRAY: {
			Vector<Color> data = p_variant;
			int datalen = data.size();
			if (buf) {
				encode_uint32(datalen, buf);
				buf += 4;
				for (int i = 0; i < datalen; i++) {
					encode_float(data[i].r, &buf[i * 16 + 0]);
					encode_float(data[i].g, &buf[i * 16 + 4]);
					encode_float(data[i].b, &buf[i * 16 + 8]);
					encode_float(data[i].a, &buf[i * 16 + 12]);
				}
			}
			r_len += 4 + datalen * 4 * 4;
		} break;
		case Variant::PACKED_VECTOR4_ARRAY: {
			Vector<Vector4> data = p_variant;
			int datalen = data.size();
			if (buf) {
				encode_uint32(datalen, buf);
				buf += 4;
			}
			r_len += 4;
			for (int i = 0; i < datalen; i++) {
				real_t c[4] = { data[i].x, data[i].y, data[i].z, data[i].w };
				_encode_reals(c, 4, buf, r_len);
			}
		} break;
		default: {
			ERR_FAIL_V(ERR_BUG);
		}
	}

	return OK;
}
