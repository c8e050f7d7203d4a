#include "core/io/resource_format_binary.h"

#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/file_access_compressed.h"
#include "core/io/missing_resource.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/templates/rb_map.h"
#include "core/variant/dictionary.h"

#include <cmath>
#include <cstring>

// Value tags of the property encoding.
enum {
	VARIANT_NIL = 1,
	VARIANT_BOOL = 2,
	VARIANT_INT = 3,
	VARIANT_FLOAT = 4,
	VARIANT_STRING = 5,
	VARIANT_VECTOR2 = 10,
	VARIANT_RECT2 = 11,
	VARIANT_VECTOR3 = 12,
	VARIANT_PLANE = 13,
	VARIANT_QUATERNION = 14,
	VARIANT_AABB = 15,
	VARIANT_BASIS = 16,
	VARIANT_TRANSFORM3D = 17,
	VARIANT_TRANSFORM2D = 18,
	VARIANT_COLOR = 20,
	VARIANT_NODE_PATH = 22,
	VARIANT_RID = 23,
	VARIANT_OBJECT = 24,
	VARIANT_DICTIONARY = 26,
	VARIANT_ARRAY = 30,
	VARIANT_PACKED_BYTE_ARRAY = 31,
	VARIANT_PACKED_INT32_ARRAY = 32,
	VARIANT_PACKED_FLOAT32_ARRAY = 33,
	VARIANT_PACKED_STRING_ARRAY = 34,
	VARIANT_PACKED_VECTOR3_ARRAY = 35,
	VARIANT_PACKED_COLOR_ARRAY = 36,
	VARIANT_PACKED_VECTOR2_ARRAY = 37,
	VARIANT_INT64 = 40,
	VARIANT_DOUBLE = 41,
	VARIANT_CALLABLE = 42,
	VARIANT_SIGNAL = 43,
	VARIANT_STRING_NAME = 44,
	VARIANT_VECTOR2I = 45,
	VARIANT_RECT2I = 46,
	VARIANT_VECTOR3I = 47,
	VARIANT_PACKED_INT64_ARRAY = 48,
	VARIANT_PACKED_FLOAT64_ARRAY = 49,
	VARIANT_VECTOR4 = 50,
	VARIANT_VECTOR4I = 51,
	VARIANT_PROJECTION = 52,
	VARIANT_PACKED_VECTOR4_ARRAY = 53,

	OBJECT_EMPTY = 0,
	OBJECT_EXTERNAL_RESOURCE = 1,
	OBJECT_INTERNAL_RESOURCE = 2,
	OBJECT_EXTERNAL_RESOURCE_INDEX = 3,

	FORMAT_VERSION = 6,
	FORMAT_VERSION_CAN_RENAME_DEPS = 1,
	FORMAT_VERSION_NO_NODEPATH_PROPERTY = 3,
};

enum {
	FORMAT_FLAG_NAMED_SCENE_IDS = 1,
	FORMAT_FLAG_UIDS = 2,
	FORMAT_FLAG_REAL_T_IS_DOUBLE = 4,
	FORMAT_FLAG_HAS_SCRIPT_CLASS = 8,

	RESERVED_FIELDS = 11,
};

static constexpr uint32_t ENGINE_MAJOR = 4;
static constexpr uint32_t ENGINE_MINOR = 5;
static constexpr uint32_t COMPRESSED_BLOCK_SIZE = 4096;

static String _localize(const String &p_path) {
	const ProjectSettings *ps = ProjectSettings::get_singleton();
	return ps ? ps->localize_path(p_path) : p_path;
}

static String _version_message(const String &p_path, uint32_t p_format, uint32_t p_major, uint32_t p_minor) {
	return vformat("File '%s' can't be loaded, as it uses a format version (%d) or engine version (%d.%d) which are not supported by your engine version (%s).", p_path, (int64_t)p_format, (int64_t)p_major, (int64_t)p_minor, "4.5");
}

/* Reader */

bool BinaryResourceReader::_fits(uint64_t p_bytes) {
	const uint64_t pos = file->get_position();
	const uint64_t len = file->get_length();
	if (pos > len || p_bytes > len - pos) {
		data_corrupt = true;
		return false;
	}
	return true;
}

void BinaryResourceReader::_release_file() {
	file.unref();
}

String BinaryResourceReader::_decode_buffer(uint32_t p_length) {
	if (p_length == 0) {
		return String();
	}
	if (!_fits(p_length)) {
		return String();
	}
	if ((uint32_t)string_buffer.size() < p_length) {
		if (string_buffer.resize(p_length) != OK) {
			data_corrupt = true;
			return String();
		}
	}
	const uint64_t got = file->get_buffer((uint8_t *)string_buffer.ptrw(), p_length);
	if (got != p_length) {
		data_corrupt = true;
		return String();
	}
	String s;
	s.append_utf8(string_buffer.ptr(), (int)p_length);
	return s;
}

String BinaryResourceReader::read_string() {
	const uint32_t len = file->get_32();
	if (len > (uint32_t)INT32_MAX) {
		data_corrupt = true;
		return String();
	}
	return _decode_buffer(len);
}

StringName BinaryResourceReader::read_name() {
	const uint32_t v = file->get_32();
	if (v & 0x80000000) {
		const uint32_t len = v & 0x7FFFFFFF;
		return StringName(_decode_buffer(len));
	}
	if (v >= (uint32_t)string_table.size()) {
		data_corrupt = true;
		return StringName();
	}
	return string_table[v];
}

Error BinaryResourceReader::read_real_block(float *p_dst, uint64_t p_count) {
	if (file->double_reals) {
		for (uint64_t i = 0; i < p_count; i++) {
			p_dst[i] = (float)file->get_double();
		}
	} else if (!file->is_big_endian()) {
		file->get_buffer((uint8_t *)p_dst, p_count * sizeof(float));
	} else {
		for (uint64_t i = 0; i < p_count; i++) {
			p_dst[i] = file->get_float();
		}
	}
	return OK;
}

void BinaryResourceReader::skip_padding(uint32_t p_byte_count) {
	const uint32_t extra = 4 - (p_byte_count % 4);
	if (extra < 4) {
		for (uint32_t i = 0; i < extra; i++) {
			file->get_8();
		}
	}
}

Error BinaryResourceReader::parse_variant(Variant &r_v) {
	data_corrupt = false;
	return _parse_variant(r_v, 0);
}

#define CORRUPT_IF_BAD()                          \
	if (data_corrupt || file->eof_reached()) {    \
		ERR_FAIL_V(ERR_FILE_CORRUPT);             \
	} else                                        \
		((void)0)

Error BinaryResourceReader::_parse_variant(Variant &r_v, int p_depth) {
	const uint32_t type = file->get_32();
	const uint32_t real_size = file->double_reals ? 8 : 4;

	// Every packed array starts with its element count: make room only when
	// the rest of the file can hold that many elements.
	auto start_packed = [&](auto &r_array, uint64_t p_element_bytes) -> bool {
		const uint32_t len = file->get_32();
		if (!_fits((uint64_t)len * p_element_bytes)) {
			return false;
		}
		r_array.resize(len);
		return true;
	};
	// Numbers are stored little-endian: take the block whole unless the file
	// was written big-endian.
	auto read_numbers = [&](auto *p_dst, uint64_t p_count, auto p_read_one) {
		if (!file->is_big_endian()) {
			file->get_buffer((uint8_t *)p_dst, p_count * sizeof(*p_dst));
		} else {
			for (uint64_t i = 0; i < p_count; i++) {
				p_dst[i] = p_read_one();
			}
		}
	};

	switch (type) {
		case VARIANT_NIL: {
			r_v = Variant();
		} break;
		case VARIANT_BOOL: {
			r_v = bool(file->get_32());
		} break;
		case VARIANT_INT: {
			r_v = int64_t(int32_t(file->get_32()));
		} break;
		case VARIANT_INT64: {
			r_v = int64_t(file->get_64());
		} break;
		case VARIANT_FLOAT: {
			r_v = (double)file->get_real();
		} break;
		case VARIANT_DOUBLE: {
			r_v = file->get_double();
		} break;
		case VARIANT_STRING: {
			r_v = read_string();
			CORRUPT_IF_BAD();
		} break;
		case VARIANT_VECTOR2: {
			Vector2 v;
			v.x = file->get_real();
			v.y = file->get_real();
			r_v = v;
		} break;
		case VARIANT_VECTOR2I: {
			Vector2i v;
			v.x = int32_t(file->get_32());
			v.y = int32_t(file->get_32());
			r_v = v;
		} break;
		case VARIANT_RECT2: {
			Rect2 v;
			v.position.x = file->get_real();
			v.position.y = file->get_real();
			v.size.x = file->get_real();
			v.size.y = file->get_real();
			r_v = v;
		} break;
		case VARIANT_RECT2I: {
			Rect2i v;
			v.position.x = int32_t(file->get_32());
			v.position.y = int32_t(file->get_32());
			v.size.x = int32_t(file->get_32());
			v.size.y = int32_t(file->get_32());
			r_v = v;
		} break;
		case VARIANT_VECTOR3: {
			Vector3 v;
			v.x = file->get_real();
			v.y = file->get_real();
			v.z = file->get_real();
			r_v = v;
		} break;
		case VARIANT_VECTOR3I: {
			Vector3i v;
			v.x = int32_t(file->get_32());
			v.y = int32_t(file->get_32());
			v.z = int32_t(file->get_32());
			r_v = v;
		} break;
		case VARIANT_VECTOR4: {
			Vector4 v;
			v.x = file->get_real();
			v.y = file->get_real();
			v.z = file->get_real();
			v.w = file->get_real();
			r_v = v;
		} break;
		case VARIANT_VECTOR4I: {
			Vector4i v;
			v.x = int32_t(file->get_32());
			v.y = int32_t(file->get_32());
			v.z = int32_t(file->get_32());
			v.w = int32_t(file->get_32());
			r_v = v;
		} break;
		case VARIANT_PLANE: {
			Plane v;
			v.normal.x = file->get_real();
			v.normal.y = file->get_real();
			v.normal.z = file->get_real();
			v.d = file->get_real();
			r_v = v;
		} break;
		case VARIANT_QUATERNION: {
			Quaternion v;
			v.x = file->get_real();
			v.y = file->get_real();
			v.z = file->get_real();
			v.w = file->get_real();
			r_v = v;
		} break;
		case VARIANT_AABB: {
			AABB v;
			v.position.x = file->get_real();
			v.position.y = file->get_real();
			v.position.z = file->get_real();
			v.size.x = file->get_real();
			v.size.y = file->get_real();
			v.size.z = file->get_real();
			r_v = v;
		} break;
		case VARIANT_TRANSFORM2D: {
			Transform2D v;
			for (int i = 0; i < 3; i++) {
				v.columns[i].x = file->get_real();
				v.columns[i].y = file->get_real();
			}
			r_v = v;
		} break;
		case VARIANT_BASIS: {
			Basis v;
			for (int i = 0; i < 3; i++) {
				v.rows[i].x = file->get_real();
				v.rows[i].y = file->get_real();
				v.rows[i].z = file->get_real();
			}
			r_v = v;
		} break;
		case VARIANT_TRANSFORM3D: {
			Transform3D v;
			for (int i = 0; i < 3; i++) {
				v.basis.rows[i].x = file->get_real();
				v.basis.rows[i].y = file->get_real();
				v.basis.rows[i].z = file->get_real();
			}
			v.origin.x = file->get_real();
			v.origin.y = file->get_real();
			v.origin.z = file->get_real();
			r_v = v;
		} break;
		case VARIANT_PROJECTION: {
			Projection v;
			for (int i = 0; i < 4; i++) {
				v.columns[i].x = file->get_real();
				v.columns[i].y = file->get_real();
				v.columns[i].z = file->get_real();
				v.columns[i].w = file->get_real();
			}
			r_v = v;
		} break;
		case VARIANT_COLOR: {
			Color v;
			// Colors stay 32-bit whatever the real width.
			v.r = file->get_float();
			v.g = file->get_float();
			v.b = file->get_float();
			v.a = file->get_float();
			r_v = v;
		} break;
		case VARIANT_STRING_NAME: {
			r_v = StringName(read_string());
			CORRUPT_IF_BAD();
		} break;
		case VARIANT_NODE_PATH: {
			Vector<StringName> names;
			Vector<StringName> subnames;
			const int name_count = file->get_16();
			const uint32_t subname_word = file->get_16();
			const bool absolute = subname_word & 0x8000;
			int subname_count = subname_word & 0x7FFF;
			if (format_version < FORMAT_VERSION_NO_NODEPATH_PROPERTY) {
				subname_count += 1; // Older files stored the property apart.
			}
			for (int i = 0; i < name_count; i++) {
				names.push_back(read_name());
				CORRUPT_IF_BAD();
			}
			for (int i = 0; i < subname_count; i++) {
				subnames.push_back(read_name());
				CORRUPT_IF_BAD();
			}
			r_v = NodePath(names, subnames, absolute);
		} break;
		case VARIANT_RID: {
			r_v = int64_t(file->get_32());
		} break;
		case VARIANT_OBJECT: {
			const uint32_t kind = file->get_32();
			switch (kind) {
				case OBJECT_EMPTY: {
					r_v = Variant();
				} break;
				case OBJECT_INTERNAL_RESOURCE: {
					const uint32_t index = file->get_32();
					String key;
					if (named_ids) {
						ERR_FAIL_INDEX_V((int)index, internal_resources.size(), ERR_PARSE_ERROR);
						key = internal_resources[index].path;
					} else {
						key = base_path + "::" + String::num_int64(index);
					}
					const Ref<Resource> *found = internal_cache.getptr(key);
					if (found == nullptr) {
						WARN_PRINT(vformat("Couldn't load resource (no cache): %s.", key));
						r_v = Variant();
					} else if (found->ptr() == filling) {
						WARN_PRINT(vformat("Resource refers to itself, the reference is left null: %s.", key));
						r_v = Variant();
					} else {
						r_v = *found;
					}
				} break;
				case OBJECT_EXTERNAL_RESOURCE: {
					const String exttype = read_string();
					String path = read_string();
					CORRUPT_IF_BAD();
					if (!path.contains("://") && path.is_relative_path()) {
						path = _localize(base_path.get_base_dir().path_join(path));
					}
					if (const String *remapped = path_remaps.getptr(path)) {
						path = *remapped;
					}
					Ref<Resource> res = ResourceLoader::load(path, exttype, external_cache_mode);
					if (res.is_null()) {
						WARN_PRINT(vformat("Couldn't load resource: %s.", path));
					}
					r_v = res;
				} break;
				case OBJECT_EXTERNAL_RESOURCE_INDEX: {
					const int index = int32_t(file->get_32());
					if (index < 0 || index >= external_table.size()) {
						WARN_PRINT("Broken external resource! (index out of size)");
						r_v = Variant();
						break;
					}
					const ExternalEntry &entry = external_table[index];
					if (entry.token.is_null()) {
						r_v = Variant();
						break;
					}
					Error err = OK;
					Ref<Resource> res = ResourceLoader::complete_load(entry.token, &err);
					if (res.is_null() && !ResourceLoader::is_shutting_down_loads()) {
						if (ResourceLoader::get_abort_on_missing_resources()) {
							error = ERR_FILE_MISSING_DEPENDENCIES;
							ERR_FAIL_V_MSG(error, vformat("Can't load dependency: '%s'.", entry.path));
						}
						ResourceLoader::report_missing_dependency(local_path, entry.path, entry.type);
					}
					r_v = res;
				} break;
				default: {
					ERR_FAIL_V(ERR_FILE_CORRUPT);
				}
			}
		} break;
		case VARIANT_CALLABLE: {
			r_v = Callable();
		} break;
		case VARIANT_SIGNAL: {
			r_v = Signal();
		} break;
		case VARIANT_DICTIONARY: {
			const uint32_t len = file->get_32() & 0x7FFFFFFF;
			if (p_depth >= MAX_NESTING_DEPTH || !_fits((uint64_t)len * 8)) {
				ERR_FAIL_V(ERR_FILE_CORRUPT);
			}
			Dictionary d;
			for (uint32_t i = 0; i < len; i++) {
				Variant key;
				Error err = _parse_variant(key, p_depth + 1);
				ERR_FAIL_COND_V_MSG(err, ERR_FILE_CORRUPT, "Error when trying to parse Variant.");
				Variant value;
				err = _parse_variant(value, p_depth + 1);
				ERR_FAIL_COND_V_MSG(err, ERR_FILE_CORRUPT, "Error when trying to parse Variant.");
				d[key] = value;
			}
			r_v = d;
		} break;
		case VARIANT_ARRAY: {
			const uint32_t len = file->get_32() & 0x7FFFFFFF;
			if (p_depth >= MAX_NESTING_DEPTH || !_fits((uint64_t)len * 4)) {
				ERR_FAIL_V(ERR_FILE_CORRUPT);
			}
			Array a;
			a.resize(len);
			for (uint32_t i = 0; i < len; i++) {
				Variant value;
				const Error err = _parse_variant(value, p_depth + 1);
				ERR_FAIL_COND_V_MSG(err, ERR_FILE_CORRUPT, "Error when trying to parse Variant.");
				a[i] = value;
			}
			r_v = a;
		} break;
		case VARIANT_PACKED_BYTE_ARRAY: {
			Vector<uint8_t> array;
			if (!start_packed(array, 1)) {
				ERR_FAIL_V(ERR_FILE_CORRUPT);
			}
			file->get_buffer(array.ptrw(), array.size());
			skip_padding(array.size());
			r_v = array;
		} break;
		case VARIANT_PACKED_INT32_ARRAY: {
			Vector<int32_t> array;
			if (!start_packed(array, 4)) {
				ERR_FAIL_V(ERR_FILE_CORRUPT);
			}
			read_numbers(array.ptrw(), array.size(), [&]() { return int32_t(file->get_32()); });
			r_v = array;
		} break;
		case VARIANT_PACKED_INT64_ARRAY: {
			Vector<int64_t> array;
			if (!start_packed(array, 8)) {
				ERR_FAIL_V(ERR_FILE_CORRUPT);
			}
			read_numbers(array.ptrw(), array.size(), [&]() { return int64_t(file->get_64()); });
			r_v = array;
		} break;
		case VARIANT_PACKED_FLOAT32_ARRAY: {
			Vector<float> array;
			if (!start_packed(array, 4)) {
				ERR_FAIL_V(ERR_FILE_CORRUPT);
			}
			read_numbers(array.ptrw(), array.size(), [&]() { return file->get_float(); });
			r_v = array;
		} break;
		case VARIANT_PACKED_FLOAT64_ARRAY: {
			Vector<double> array;
			if (!start_packed(array, 8)) {
				ERR_FAIL_V(ERR_FILE_CORRUPT);
			}
			read_numbers(array.ptrw(), array.size(), [&]() { return file->get_double(); });
			r_v = array;
		} break;
		case VARIANT_PACKED_STRING_ARRAY: {
			Vector<String> array;
			if (!start_packed(array, 4)) {
				ERR_FAIL_V(ERR_FILE_CORRUPT);
			}
			String *w = array.ptrw();
			for (int i = 0; i < array.size(); i++) {
				w[i] = read_string();
				CORRUPT_IF_BAD();
			}
			r_v = array;
		} break;
		case VARIANT_PACKED_VECTOR2_ARRAY: {
			Vector<Vector2> array;
			if (!start_packed(array, 2 * real_size)) {
				ERR_FAIL_V(ERR_FILE_CORRUPT);
			}
			static_assert(sizeof(Vector2) == 2 * sizeof(float));
			read_real_block((float *)array.ptrw(), (uint64_t)array.size() * 2);
			r_v = array;
		} break;
		case VARIANT_PACKED_VECTOR3_ARRAY: {
			Vector<Vector3> array;
			if (!start_packed(array, 3 * real_size)) {
				ERR_FAIL_V(ERR_FILE_CORRUPT);
			}
			static_assert(sizeof(Vector3) == 3 * sizeof(float));
			read_real_block((float *)array.ptrw(), (uint64_t)array.size() * 3);
			r_v = array;
		} break;
		case VARIANT_PACKED_VECTOR4_ARRAY: {
			Vector<Vector4> array;
			if (!start_packed(array, 4 * real_size)) {
				ERR_FAIL_V(ERR_FILE_CORRUPT);
			}
			static_assert(sizeof(Vector4) == 4 * sizeof(float));
			read_real_block((float *)array.ptrw(), (uint64_t)array.size() * 4);
			r_v = array;
		} break;
		case VARIANT_PACKED_COLOR_ARRAY: {
			Vector<Color> array;
			if (!start_packed(array, 16)) {
				ERR_FAIL_V(ERR_FILE_CORRUPT);
			}
			static_assert(sizeof(Color) == 4 * sizeof(float));
			read_numbers((float *)array.ptrw(), (uint64_t)array.size() * 4, [&]() { return file->get_float(); });
			r_v = array;
		} break;
		default: {
			ERR_FAIL_V(ERR_FILE_CORRUPT);
		}
	}

	// A payload cut short by the end of the file is not a value.
	if (file->eof_reached()) {
		ERR_FAIL_V(ERR_FILE_CORRUPT);
	}
	return OK;
}

#undef CORRUPT_IF_BAD

void BinaryResourceReader::open(Ref<FileAccess> p_file, bool p_header_only, bool p_keep_uid_paths) {
	error = OK;
	data_corrupt = false;
	file = p_file;

	uint8_t header[4];
	file->get_buffer(header, 4);
	if (header[0] == 'R' && header[1] == 'S' && header[2] == 'C' && header[3] == 'C') {
		Ref<FileAccessCompressed> fac;
		fac.instantiate();
		error = fac->open_after_magic(file);
		if (error != OK) {
			_release_file();
			ERR_FAIL_MSG(vformat("Failed to open binary resource file: '%s'.", local_path));
		}
		file = fac;
	} else if (header[0] != 'R' || header[1] != 'S' || header[2] != 'R' || header[3] != 'C') {
		error = ERR_FILE_UNRECOGNIZED;
		_release_file();
		ERR_FAIL_MSG(vformat("Unrecognized binary resource file: '%s'.", local_path));
	}

	const bool big_endian = file->get_32();
	file->get_32(); // The real width travels in the flags.
	file->set_big_endian(big_endian);

	const uint32_t ver_major = file->get_32();
	const uint32_t ver_minor = file->get_32();
	format_version = file->get_32();

	if (format_version > FORMAT_VERSION || ver_major > ENGINE_MAJOR) {
		_release_file();
		error = ERR_FILE_UNRECOGNIZED;
		ERR_FAIL_MSG(_version_message(local_path, format_version, ver_major, ver_minor));
	}

	main_type = read_string();
	import_metadata_offset = file->get_64();

	const uint32_t flags = file->get_32();
	named_ids = flags & FORMAT_FLAG_NAMED_SCENE_IDS;
	has_uids = flags & FORMAT_FLAG_UIDS;
	if (flags & FORMAT_FLAG_REAL_T_IS_DOUBLE) {
		file->double_reals = true;
	}
	const int64_t stored_uid = int64_t(file->get_64());
	uid = has_uids ? stored_uid : ResourceUID::INVALID_ID;
	if (flags & FORMAT_FLAG_HAS_SCRIPT_CLASS) {
		script_class = read_string();
	}
	for (int i = 0; i < RESERVED_FIELDS; i++) {
		file->get_32();
	}

	if (p_header_only) {
		if (file->eof_reached() || data_corrupt) {
			error = ERR_FILE_CORRUPT;
			_release_file();
			ERR_FAIL_MSG(vformat("Premature end of file (EOF): '%s'.", local_path));
		}
		return;
	}

	// Every entry takes at least four bytes: a count larger than the rest of the file
	// is corrupt and must not size anything.
	const uint32_t string_count = file->get_32();
	if (!data_corrupt && _fits((uint64_t)string_count * 4)) {
		string_table.resize(string_count);
		for (uint32_t i = 0; i < string_count && !data_corrupt && !file->eof_reached(); i++) {
			string_table.set(i, StringName(read_string()));
		}
	}

	const uint32_t ext_count = data_corrupt ? 0 : file->get_32();
	if (!data_corrupt && _fits((uint64_t)ext_count * 8)) {
		for (uint32_t i = 0; i < ext_count && !data_corrupt && !file->eof_reached(); i++) {
			ExternalEntry er;
			er.type = read_string();
			er.path = read_string();
			if (has_uids) {
				er.uid = int64_t(file->get_64());
				if (!p_keep_uid_paths && er.uid != ResourceUID::INVALID_ID) {
					ResourceUID *uids = ResourceUID::get_singleton();
					if (uids && uids->has_id(er.uid)) {
						er.path = uids->get_id_path(er.uid);
					} else {
						WARN_PRINT(vformat("'%s': In external resource #%d, invalid UID: '%s' - using text path instead: '%s'.", base_path, (int64_t)i, ResourceUID::id_to_text(er.uid), er.path));
					}
				}
			}
			external_table.push_back(er);
		}
	}

	const uint32_t int_count = data_corrupt ? 0 : file->get_32();
	if (!data_corrupt && _fits((uint64_t)int_count * 12)) {
		for (uint32_t i = 0; i < int_count && !data_corrupt && !file->eof_reached(); i++) {
			InternalEntry ir;
			ir.path = read_string();
			ir.offset = file->get_64();
			internal_resources.push_back(ir);
		}
	}

	if (file->eof_reached() || data_corrupt) {
		error = ERR_FILE_CORRUPT;
		_release_file();
		ERR_FAIL_MSG(vformat("Premature end of file (EOF): '%s'.", local_path));
	}
}

Error BinaryResourceReader::load() {
	if (error != OK) {
		return error;
	}
	if (file.is_null()) {
		return ERR_FILE_EOF;
	}

	for (int i = 0; i < external_table.size(); i++) {
		String path = external_table[i].path;
		if (const String *remapped = path_remaps.getptr(path)) {
			path = *remapped;
		}
		if (!path.contains("://") && path.is_relative_path()) {
			path = _localize(base_path.get_base_dir().path_join(external_table[i].path));
		}
		external_table.ptrw()[i].path = path;

		external_table.ptrw()[i].token = ResourceLoader::_load_start(path, external_table[i].type, distribute_external_loads ? ResourceLoader::TASK_MODE_POOL_SUBTHREADS : ResourceLoader::TASK_MODE_CALLER, external_cache_mode);
		if (external_table[i].token.is_null()) {
			if (ResourceLoader::get_abort_on_missing_resources()) {
				error = ERR_FILE_MISSING_DEPENDENCIES;
				ERR_FAIL_V_MSG(error, vformat("Can't load dependency: '%s'.", path));
			}
			ResourceLoader::report_missing_dependency(local_path, path, external_table[i].type);
		}
	}

	if (internal_resources.is_empty()) {
		return ERR_FILE_EOF;
	}

	for (int i = 0; i < internal_resources.size(); i++) {
		const bool main = i == internal_resources.size() - 1;

		String key;
		String id;
		if (!main) {
			key = internal_resources[i].path;
			if (key.begins_with("local://")) {
				id = key.substr(8);
				key = base_path + "::" + id;
				internal_resources.ptrw()[i].path = key;
			}
			if (cache_mode == ResourceFormatLoader::CACHE_MODE_REUSE) {
				Ref<Resource> cached = ResourceCache::get_ref(key);
				if (cached.is_valid()) {
					internal_cache[key] = cached;
					error = OK;
					continue;
				}
			}
		} else if (cache_mode != ResourceFormatLoader::CACHE_MODE_IGNORE && !ResourceCache::has(base_path)) {
			key = base_path;
		}

		const uint64_t offset = internal_resources[i].offset;
		if (offset > file->get_length()) {
			error = ERR_FILE_CORRUPT;
			ERR_FAIL_V_MSG(error, vformat("Premature end of file (EOF): '%s'.", local_path));
		}
		file->seek(offset);
		data_corrupt = false;
		const String t = read_string();
		if (data_corrupt || file->eof_reached()) {
			error = ERR_FILE_CORRUPT;
			ERR_FAIL_V_MSG(error, vformat("Premature end of file (EOF): '%s'.", local_path));
		}

		Ref<Resource> res;
		MissingResource *missing_resource = nullptr;
		bool set_path_and_id = true;

		if (main) {
			res = ResourceLoader::find_resource_ref_override(local_path);
		}

		if (res.is_null() && cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE && !key.is_empty()) {
			Ref<Resource> cached = ResourceCache::get_ref(key);
			if (cached.is_valid() && cached->get_class() == t) {
				cached->reset_state();
				res = cached;
				set_path_and_id = false;
			}
		}

		if (res.is_null()) {
			Object *obj = ClassDB::instantiate(t);
			if (obj == nullptr) {
				if (ResourceLoader::is_creating_missing_resources()) {
					missing_resource = memnew(MissingResource);
					missing_resource->set_original_class(t);
					missing_resource->set_recording_properties(true);
					obj = missing_resource;
				} else {
					error = ERR_FILE_CORRUPT;
					ERR_FAIL_V_MSG(error, vformat("'%s': Resource of unrecognized type in file: '%s'.", local_path, t));
				}
			}

			Resource *r = Object::cast_to<Resource>(obj);
			if (r == nullptr) {
				const String obj_class = obj->get_class();
				error = ERR_FILE_CORRUPT;
				if (obj->is_ref_counted()) {
					// A fresh counted object is owned by nobody: hold and drop it.
					Ref<RefCounted> holder(static_cast<RefCounted *>(obj));
				} else {
					delete_object(obj);
				}
				ERR_FAIL_V_MSG(error, vformat("'%s': Resource type in resource field not a resource, type is: %s.", local_path, obj_class));
			}
			res = Ref<Resource>(r);
		}

		if (set_path_and_id && !key.is_empty()) {
			if (cache_mode != ResourceFormatLoader::CACHE_MODE_IGNORE) {
				res->set_path(key, cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE);
			} else {
				res->set_path_cache(key);
			}
			res->set_scene_unique_id(id);
		}

		if (!main) {
			internal_cache[key] = res;
		}

		Dictionary missing_resource_properties;
		filling = res.ptr();
		const uint32_t pc = file->get_32();
		if (file->eof_reached()) {
			error = ERR_FILE_CORRUPT;
			ERR_FAIL_V_MSG(error, vformat("Premature end of file (EOF): '%s'.", local_path));
		}
		for (uint32_t j = 0; j < pc; j++) {
			data_corrupt = false;
			const StringName name = read_name();
			if (name == StringName()) {
				error = ERR_FILE_CORRUPT;
				ERR_FAIL_V(ERR_FILE_CORRUPT);
			}

			Variant value;
			error = parse_variant(value);
			if (error) {
				return error;
			}

			bool set_valid = true;
			if (value.get_type() == Variant::OBJECT && missing_resource == nullptr && ResourceLoader::is_creating_missing_resources()) {
				MissingResource *mr = Object::cast_to<MissingResource>(value.get_validated_object());
				if (mr) {
					missing_resource_properties[name] = mr;
					set_valid = false;
				}
			}

			if (value.get_type() == Variant::ARRAY) {
				bool valid = false;
				const Variant current = res->get(name, &valid);
				if (valid && current.get_type() == Variant::ARRAY) {
					const Array set_array = value;
					const Array current_array = current;
					if (!set_array.is_same_typed(current_array)) {
						value = Array(set_array, current_array.get_typed_builtin(), current_array.get_typed_class_name(), current_array.get_typed_script());
					}
				}
			}

			if (value.get_type() == Variant::DICTIONARY) {
				bool valid = false;
				const Variant current = res->get(name, &valid);
				if (valid && current.get_type() == Variant::DICTIONARY) {
					const Dictionary set_dict = value;
					const Dictionary current_dict = current;
					if (!set_dict.is_same_typed(current_dict)) {
						value = Dictionary(set_dict, current_dict.get_typed_key_builtin(), current_dict.get_typed_key_class_name(), current_dict.get_typed_key_script(),
								current_dict.get_typed_value_builtin(), current_dict.get_typed_value_class_name(), current_dict.get_typed_value_script());
					}
				}
			}

			if (set_valid) {
				res->set(name, value);
			}
		}

		filling = nullptr;
		if (missing_resource) {
			missing_resource->set_recording_properties(false);
		}
		if (!missing_resource_properties.is_empty()) {
			res->set_meta("_missing_resources", missing_resource_properties);
		}

		if (progress) {
			*progress = float(i + 1) / float(internal_resources.size());
		}

		loaded_resources.push_back(res);

		if (main) {
			_release_file();
			main_resource = res;
			res->mark_translation_remapped(translation_remap_flag);
			error = OK;
			return OK;
		}
	}

	return ERR_FILE_EOF;
}

String BinaryResourceReader::read_header_type(Ref<FileAccess> p_file) {
	file = p_file;
	uint8_t header[4];
	file->get_buffer(header, 4);
	if (header[0] == 'R' && header[1] == 'S' && header[2] == 'C' && header[3] == 'C') {
		Ref<FileAccessCompressed> fac;
		fac.instantiate();
		if (fac->open_after_magic(file) != OK) {
			_release_file();
			return String();
		}
		file = fac;
	} else if (header[0] != 'R' || header[1] != 'S' || header[2] != 'R' || header[3] != 'C') {
		_release_file();
		return String();
	}

	const bool big_endian = file->get_32();
	file->get_32();
	file->set_big_endian(big_endian);

	const uint32_t ver_major = file->get_32();
	file->get_32(); // Minor version.
	const uint32_t ver_format = file->get_32();

	if (ver_format > FORMAT_VERSION || ver_major > ENGINE_MAJOR) {
		_release_file();
		return String();
	}
	data_corrupt = false;
	const String type = read_string();
	if (data_corrupt || file->eof_reached()) {
		return String();
	}
	return type;
}

String BinaryResourceReader::read_header_script_class(Ref<FileAccess> p_file) {
	if (read_header_type(p_file).is_empty() || file.is_null()) {
		return String();
	}
	file->get_64(); // Import metadata offset.
	const uint32_t flags = file->get_32();
	file->get_64(); // UID.
	if (!(flags & FORMAT_FLAG_HAS_SCRIPT_CLASS)) {
		return String();
	}
	data_corrupt = false;
	const String sc = read_string();
	if (data_corrupt || file->eof_reached()) {
		return String();
	}
	return sc;
}

/* Format loader */

Ref<Resource> ResourceFormatLoaderBinary::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	if (r_error) {
		*r_error = ERR_FILE_CANT_OPEN;
	}

	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (f.is_null() && err == OK) {
		err = ERR_FILE_CANT_OPEN;
	}
	ERR_FAIL_COND_V_MSG(err != OK, Ref<Resource>(), vformat("Cannot open file '%s'.", p_path));

	BinaryResourceReader loader;
	switch (p_cache_mode) {
		case CACHE_MODE_IGNORE:
		case CACHE_MODE_REUSE:
		case CACHE_MODE_REPLACE:
			loader.cache_mode = p_cache_mode;
			loader.external_cache_mode = CACHE_MODE_REUSE;
			break;
		case CACHE_MODE_IGNORE_DEEP:
			loader.cache_mode = CACHE_MODE_IGNORE;
			loader.external_cache_mode = p_cache_mode;
			break;
		case CACHE_MODE_REPLACE_DEEP:
			loader.cache_mode = CACHE_MODE_REPLACE;
			loader.external_cache_mode = p_cache_mode;
			break;
	}
	loader.distribute_external_loads = p_use_sub_threads;
	loader.progress = r_progress;
	const String path = !p_original_path.is_empty() ? p_original_path : p_path;
	loader.local_path = _localize(path);
	loader.base_path = loader.local_path;
	loader.open(f);

	err = loader.load();

	if (r_error) {
		*r_error = err;
	}
	if (err) {
		return Ref<Resource>();
	}
	return loader.main_resource;
}

static void _sorted_lower(List<String> &p_in, List<String> *p_out) {
	p_in.sort();
	for (const String &E : p_in) {
		p_out->push_back(E.to_lower());
	}
}

void ResourceFormatLoaderBinary::get_recognized_extensions(List<String> *p_extensions) const {
	List<String> extensions;
	ClassDB::get_resource_base_extensions(&extensions);
	_sorted_lower(extensions, p_extensions);
}

void ResourceFormatLoaderBinary::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	if (p_type.is_empty()) {
		get_recognized_extensions(p_extensions);
		return;
	}
	if (p_type == "ZVExtension") {
		return;
	}
	List<String> extensions;
	ClassDB::get_extensions_for_type(p_type, &extensions);
	_sorted_lower(extensions, p_extensions);
}

bool ResourceFormatLoaderBinary::handles_type(const String & /*p_type*/) const {
	return true; // Any resource type can be stored in this format.
}

void (*ResourceFormatLoaderBinary::scene_classes_used)(const Ref<Resource> &, HashSet<StringName> *) = nullptr;

void ResourceFormatLoaderBinary::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_MSG(f.is_null(), vformat("Cannot open file '%s'.", p_path));

	BinaryResourceReader loader;
	loader.local_path = _localize(p_path);
	loader.base_path = loader.local_path;
	loader.open(f, false, true);
	if (loader.error != OK || loader.file.is_null()) {
		return;
	}

	for (int i = 0; i < loader.internal_resources.size(); i++) {
		if (loader.internal_resources[i].offset > loader.file->get_length()) {
			continue;
		}
		loader.file->seek(loader.internal_resources[i].offset);
		const String t = loader.read_string();
		if (loader.file->get_error() == OK && !t.is_empty() && ClassDB::class_exists(t)) {
			r_classes->insert(t);
		}
	}
	if (scene_classes_used && loader.main_type == "PackedScene") {
		scene_classes_used(ResourceLoader::load(p_path, "PackedScene"), r_classes);
	}
}

String ResourceFormatLoaderBinary::get_resource_type(const String &p_path) const {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return String();
	}
	BinaryResourceReader loader;
	loader.local_path = _localize(p_path);
	loader.base_path = loader.local_path;
	const String r = loader.read_header_type(f);
	return String(ClassDB::get_compatibility_remapped_class(r));
}

String ResourceFormatLoaderBinary::get_resource_script_class(const String &p_path) const {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return String();
	}
	BinaryResourceReader loader;
	loader.local_path = _localize(p_path);
	loader.base_path = loader.local_path;
	return loader.read_header_script_class(f);
}

int64_t ResourceFormatLoaderBinary::get_resource_uid(const String &p_path) const {
	const String ext = p_path.get_extension().to_lower();
	if (!ClassDB::is_resource_extension(ext)) {
		return ResourceUID::INVALID_ID;
	}
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return ResourceUID::INVALID_ID;
	}
	BinaryResourceReader loader;
	loader.local_path = _localize(p_path);
	loader.base_path = loader.local_path;
	loader.open(f, true);
	if (loader.error != OK) {
		return ResourceUID::INVALID_ID;
	}
	return loader.uid;
}

void ResourceFormatLoaderBinary::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_MSG(f.is_null(), vformat("Cannot open file '%s'.", p_path));

	BinaryResourceReader loader;
	loader.local_path = _localize(p_path);
	loader.base_path = loader.local_path;
	loader.open(f, false, true);
	if (loader.error != OK) {
		return;
	}

	for (const BinaryResourceReader::ExternalEntry &E : loader.external_table) {
		String dep;
		String fallback_path;
		if (E.uid != ResourceUID::INVALID_ID) {
			dep = ResourceUID::id_to_text(E.uid);
			fallback_path = E.path;
		} else {
			dep = E.path;
		}
		if (p_add_types && !E.type.is_empty()) {
			dep += "::" + E.type;
		}
		if (!fallback_path.is_empty()) {
			if (!p_add_types) {
				dep += "::"; // The fallback is always the third part.
			}
			dep += "::" + fallback_path;
		}
		p_dependencies->push_back(dep);
	}
}

// Shared by the two in-place rewrites: opens the output beside the file and writes
// its magic. The input has its magic read; a compressed input is replaced by its reader.
static Error _open_rewrite_output(const String &p_path, const String &p_suffix, Ref<FileAccess> &r_in, Ref<FileAccess> &r_out, bool &r_recognized) {
	r_recognized = true;
	uint8_t header[4];
	r_in->get_buffer(header, 4);
	if (header[0] == 'R' && header[1] == 'S' && header[2] == 'C' && header[3] == 'C') {
		Ref<FileAccessCompressed> fac;
		fac.instantiate();
		const Error err = fac->open_after_magic(r_in);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot open file '%s'.", p_path));
		r_in = fac;

		Ref<FileAccessCompressed> facw;
		facw.instantiate();
		facw->set_format("RSCC", Compression::MODE_ZSTD, COMPRESSED_BLOCK_SIZE);
		const Error werr = facw->open_internal(p_path + p_suffix, FileAccess::WRITE);
		ERR_FAIL_COND_V_MSG(werr != OK, ERR_FILE_CORRUPT, vformat("Cannot create file '%s%s'.", p_path, p_suffix));
		r_out = facw;
		return OK;
	}
	if (header[0] == 'R' && header[1] == 'S' && header[2] == 'R' && header[3] == 'C') {
		r_out = FileAccess::open(p_path + p_suffix, FileAccess::WRITE);
		ERR_FAIL_COND_V_MSG(r_out.is_null(), ERR_CANT_CREATE, vformat("Cannot create file '%s%s'.", p_path, p_suffix));
		r_out->store_buffer((const uint8_t *)"RSRC", 4);
		return OK;
	}
	r_recognized = false;
	return ERR_FILE_UNRECOGNIZED;
}

static void _copy_flag_words(Ref<FileAccess> &p_in, Ref<FileAccess> &p_out) {
	const bool big_endian = p_in->get_32();
	const bool use_real64 = p_in->get_32();
	p_in->set_big_endian(big_endian);
	p_out->store_32(big_endian);
	p_out->store_32(use_real64);
	p_out->set_big_endian(big_endian);
}

// Reads one string field of a rewrite input; false when its length does not fit.
static bool _copy_string(Ref<FileAccess> &p_in, Ref<FileAccess> &p_out, String *r_string = nullptr) {
	const uint32_t len = p_in->get_32();
	String s;
	if (len > 0) {
		const uint64_t pos = p_in->get_position();
		const uint64_t total = p_in->get_length();
		if (len > (uint32_t)INT32_MAX || pos > total || len > total - pos) {
			return false;
		}
		Vector<char> buf;
		buf.resize(len);
		p_in->get_buffer((uint8_t *)buf.ptrw(), len);
		s.append_utf8(buf.ptr(), (int)len);
	}
	if (p_out.is_valid()) {
		BinaryResourceWriter::write_string(p_out, s);
	}
	if (r_string) {
		*r_string = s;
	}
	return true;
}

static void _copy_rest(Ref<FileAccess> &p_in, Ref<FileAccess> &p_out) {
	uint8_t buf[4096];
	while (true) {
		const uint64_t got = p_in->get_buffer(buf, sizeof(buf));
		if (got == 0 || got == UINT64_MAX) {
			break;
		}
		p_out->store_buffer(buf, got);
		if (got < sizeof(buf)) {
			break;
		}
	}
}

static void _remove_temp(const String &p_path) {
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	if (da.is_valid()) {
		da->remove(p_path);
	}
}

static Error _replace_with_temp(const String &p_path, const String &p_temp) {
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_RESOURCES);
	ERR_FAIL_COND_V(da.is_null(), ERR_CANT_CREATE);
	da->remove(p_path);
	return da->rename(p_temp, p_path);
}

Error ResourceFormatLoaderBinary::rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_CANT_OPEN, vformat("Cannot open file '%s'.", p_path));

	const String path = p_path;
	const String depren_file = path + ".depren";
	const String local_path = path.get_base_dir();

	Ref<FileAccess> fw;
	bool recognized = true;
	const Error oerr = _open_rewrite_output(path, ".depren", f, fw, recognized);
	if (!recognized) {
		ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, vformat("Unrecognized binary resource file '%s'.", local_path));
	}
	if (oerr != OK) {
		return oerr;
	}

	_copy_flag_words(f, fw);

	const uint32_t ver_major = f->get_32();
	const uint32_t ver_minor = f->get_32();
	const uint32_t ver_format = f->get_32();

	if (ver_format < FORMAT_VERSION_CAN_RENAME_DEPS) {
		fw.unref();
		f.unref();
		_remove_temp(depren_file);

		WARN_PRINT(vformat("This file is old, so it can't refactor dependencies, opening and resaving '%s'.", path));

		Error err = OK;
		Ref<FileAccess> f2 = FileAccess::open(p_path, FileAccess::READ, &err);
		ERR_FAIL_COND_V_MSG(err != OK || f2.is_null(), ERR_FILE_CANT_OPEN, vformat("Cannot open file '%s'.", p_path));

		BinaryResourceReader loader;
		loader.local_path = _localize(p_path);
		loader.base_path = loader.local_path;
		loader.path_remaps = p_map;
		loader.open(f2);
		err = loader.load();
		if (err != OK || loader.main_resource.is_null()) {
			return ERR_FILE_CORRUPT;
		}
		ERR_FAIL_NULL_V(ResourceFormatSaverBinary::singleton, ERR_UNAVAILABLE);
		return ResourceFormatSaverBinary::singleton->save(loader.main_resource, p_path, 0);
	}

	if (ver_format > FORMAT_VERSION || ver_major > ENGINE_MAJOR) {
		ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, _version_message(local_path, ver_format, ver_major, ver_minor));
	}

	fw->store_32(ver_major);
	fw->store_32(ver_minor);
	fw->store_32(ver_format);

	ERR_FAIL_COND_V(!_copy_string(f, fw), ERR_FILE_CORRUPT); // Main type.

	const uint64_t md_ofs = f->get_position();
	const uint64_t importmd_ofs = f->get_64();
	fw->store_64(0); // Patched once the size difference is known.

	const uint32_t flags = f->get_32();
	const bool using_uids = flags & FORMAT_FLAG_UIDS;
	const uint64_t uid_data = f->get_64();
	fw->store_32(flags);
	fw->store_64(uid_data);
	if (flags & FORMAT_FLAG_HAS_SCRIPT_CLASS) {
		ERR_FAIL_COND_V(!_copy_string(f, fw), ERR_FILE_CORRUPT);
	}

	for (int i = 0; i < RESERVED_FIELDS; i++) {
		fw->store_32(0);
		f->get_32();
	}

	const uint32_t string_table_size = f->get_32();
	fw->store_32(string_table_size);
	for (uint32_t i = 0; i < string_table_size && !f->eof_reached(); i++) {
		ERR_FAIL_COND_V(!_copy_string(f, fw), ERR_FILE_CORRUPT);
	}

	const uint32_t ext_resources_size = f->get_32();
	fw->store_32(ext_resources_size);
	for (uint32_t i = 0; i < ext_resources_size && !f->eof_reached(); i++) {
		String type;
		String ext_path;
		Ref<FileAccess> none;
		ERR_FAIL_COND_V(!_copy_string(f, none, &type), ERR_FILE_CORRUPT);
		ERR_FAIL_COND_V(!_copy_string(f, none, &ext_path), ERR_FILE_CORRUPT);

		if (using_uids) {
			const int64_t uid = int64_t(f->get_64());
			ResourceUID *uids = ResourceUID::get_singleton();
			if (uid != ResourceUID::INVALID_ID && uids && uids->has_id(uid)) {
				ext_path = uids->get_id_path(uid);
			}
		}

		bool relative = false;
		if (!ext_path.begins_with("res://")) {
			ext_path = local_path.path_join(ext_path).simplify_path();
			relative = true;
		}

		if (const String *mapped = p_map.getptr(ext_path)) {
			ext_path = *mapped;
		}

		const String full_path = ext_path;
		if (relative) {
			ext_path = local_path.relative_path_to_file(ext_path);
		}

		BinaryResourceWriter::write_string(fw, type);
		BinaryResourceWriter::write_string(fw, ext_path);

		if (using_uids) {
			fw->store_64(uint64_t(ResourceSaver::get_resource_id_for_path(full_path)));
		}
	}

	const int64_t size_diff = (int64_t)fw->get_position() - (int64_t)f->get_position();

	const uint32_t int_resources_size = f->get_32();
	fw->store_32(int_resources_size);
	for (uint32_t i = 0; i < int_resources_size && !f->eof_reached(); i++) {
		ERR_FAIL_COND_V(!_copy_string(f, fw), ERR_FILE_CORRUPT);
		const uint64_t offset = f->get_64();
		fw->store_64(offset + size_diff);
	}

	_copy_rest(f, fw);
	f.unref();

	const bool all_ok = fw->get_error() == OK || fw->get_error() == ERR_FILE_EOF;
	fw->seek(md_ofs);
	fw->store_64(importmd_ofs + size_diff);

	if (!all_ok) {
		return ERR_CANT_CREATE;
	}

	fw.unref();
	return _replace_with_temp(p_path, depren_file);
}

/* Writer */

uint32_t BinaryResourceWriter::PropertyKeyHasher::hash(const PropertyKey &p_key) {
	return hash_murmur3_add64((uint64_t)p_key.resource.ptr(), p_key.name.hash());
}

void BinaryResourceWriter::write_string(Ref<FileAccess> p_file, const String &p_string, bool p_inline_name) {
	const CharString utf8 = p_string.utf8();
	if (p_inline_name) {
		p_file->store_32((uint32_t)(utf8.length() + 1) | 0x80000000);
	} else {
		p_file->store_32((uint32_t)(utf8.length() + 1));
	}
	p_file->store_buffer((const uint8_t *)utf8.get_data(), utf8.length() + 1);
}

uint32_t BinaryResourceWriter::intern_name(const String &p_name) {
	const StringName name = p_name;
	if (const uint32_t *found = name_indices.getptr(name)) {
		return *found;
	}
	const uint32_t index = names.size();
	name_indices[name] = index;
	names.push_back(name);
	return index;
}

String BinaryResourceWriter::saved_class_of(const Ref<Resource> &p_resource) {
	const MissingResource *mr = Object::cast_to<MissingResource>(p_resource.ptr());
	if (mr) {
		return mr->get_original_class();
	}
	return p_resource->get_class();
}

void BinaryResourceWriter::_find_resources(const Variant &p_variant, bool p_main, int p_depth) {
	if (p_depth > BinaryResourceReader::MAX_NESTING_DEPTH) {
		ERR_FAIL_MSG("Value nesting too deep (or a container holds itself); the rest is not saved.");
	}
	switch (p_variant.get_type()) {
		case Variant::OBJECT: {
			Ref<Resource> res = Ref<Resource>(Object::cast_to<Resource>(p_variant.get_validated_object()));
			if (res.is_null() || external_indices.has(res)) {
				return;
			}
			if (res->get_meta("_skip_save_", false)) {
				return;
			}

			if (!p_main && !bundle_all && !res->is_built_in()) {
				if (res->get_path() == target_path) {
					ERR_PRINT(vformat("Circular reference to resource being saved found: '%s' will be null next time it's loaded.", base_dir));
					return;
				}
				const uint32_t idx = external_indices.size();
				external_indices[res] = idx;
				return;
			}

			if (collected.has(res)) {
				return;
			}
			collected.insert(res);

			List<PropertyInfo> property_list;
			res->get_property_list(&property_list);
			for (const PropertyInfo &E : property_list) {
				if (!(E.usage & PROPERTY_USAGE_STORAGE)) {
					continue;
				}
				const Variant value = res->get(E.name);
				if (E.usage & PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT) {
					non_persistent_values[PropertyKey{ res, E.name }] = value;
					Ref<Resource> sres = Ref<Resource>(Object::cast_to<Resource>(value.get_validated_object()));
					if (sres.is_valid() && !collected.has(sres)) {
						collected.insert(sres);
						to_save.push_back(sres);
					}
				} else {
					_find_resources(value, false, p_depth + 1);
				}
			}
			to_save.push_back(res);
		} break;
		case Variant::ARRAY: {
			const Array varray = p_variant;
			_find_resources(varray.get_typed_script(), false, p_depth + 1);
			for (int i = 0; i < varray.size(); i++) {
				_find_resources(varray[i], false, p_depth + 1);
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary d = p_variant;
			_find_resources(d.get_typed_key_script(), false, p_depth + 1);
			_find_resources(d.get_typed_value_script(), false, p_depth + 1);
			const Array keys = d.keys();
			for (int i = 0; i < keys.size(); i++) {
				_find_resources(keys[i], false, p_depth + 1);
				_find_resources(d[keys[i]], false, p_depth + 1);
			}
		} break;
		case Variant::NODE_PATH: {
			const NodePath np = p_variant;
			for (int i = 0; i < np.get_name_count(); i++) {
				intern_name(np.get_name(i));
			}
			for (int i = 0; i < np.get_subname_count(); i++) {
				intern_name(np.get_subname(i));
			}
		} break;
		default: {
		}
	}
}

static void _store_reals(Ref<FileAccess> &p_file, const real_t *p_values, int p_count) {
	for (int i = 0; i < p_count; i++) {
		p_file->store_real(p_values[i]);
	}
}

// Every packed array is stored as its tag, its element count, then each element.
template <typename T, typename F>
static void _store_packed(Ref<FileAccess> &p_file, uint32_t p_tag, const Vector<T> &p_array, F p_store_one) {
	p_file->store_32(p_tag);
	p_file->store_32(uint32_t(p_array.size()));
	for (int i = 0; i < p_array.size(); i++) {
		p_store_one(p_array[i]);
	}
}

void BinaryResourceWriter::write_variant(Ref<FileAccess> p_file, const Variant &p_property, const PropertyInfo &p_hint) {
	_write_variant(p_file, p_property, p_hint, 0);
}

void BinaryResourceWriter::_write_variant(Ref<FileAccess> f, const Variant &p_property, const PropertyInfo &p_hint, int p_depth) {
	(void)p_hint;
	if (p_depth > BinaryResourceReader::MAX_NESTING_DEPTH) {
		// Keeps the file readable: the too-deep value becomes Nil.
		f->store_32(VARIANT_NIL);
		ERR_FAIL_MSG("Value nesting too deep (or a container holds itself); the rest is not saved.");
	}

	switch (p_property.get_type()) {
		case Variant::NIL: {
			f->store_32(VARIANT_NIL);
		} break;
		case Variant::BOOL: {
			f->store_32(VARIANT_BOOL);
			f->store_32(bool(p_property) ? 1 : 0);
		} break;
		case Variant::INT: {
			const int64_t val = p_property;
			if (val > 0x7FFFFFFF || val < -(int64_t)0x80000000) {
				f->store_32(VARIANT_INT64);
				f->store_64(uint64_t(val));
			} else {
				f->store_32(VARIANT_INT);
				f->store_32(uint32_t(int32_t(val)));
			}
		} break;
		case Variant::FLOAT: {
			const double d = p_property;
			const float fl = (float)d;
			if (double(fl) != d) {
				f->store_32(VARIANT_DOUBLE);
				f->store_double(d);
			} else {
				f->store_32(VARIANT_FLOAT);
				f->store_real(fl);
			}
		} break;
		case Variant::STRING: {
			f->store_32(VARIANT_STRING);
			write_string(f, p_property);
		} break;
		case Variant::VECTOR2: {
			f->store_32(VARIANT_VECTOR2);
			const Vector2 v = p_property;
			const real_t c[2] = { v.x, v.y };
			_store_reals(f, c, 2);
		} break;
		case Variant::VECTOR2I: {
			f->store_32(VARIANT_VECTOR2I);
			const Vector2i v = p_property;
			f->store_32(uint32_t(v.x));
			f->store_32(uint32_t(v.y));
		} break;
		case Variant::RECT2: {
			f->store_32(VARIANT_RECT2);
			const Rect2 v = p_property;
			const real_t c[4] = { v.position.x, v.position.y, v.size.x, v.size.y };
			_store_reals(f, c, 4);
		} break;
		case Variant::RECT2I: {
			f->store_32(VARIANT_RECT2I);
			const Rect2i v = p_property;
			f->store_32(uint32_t(v.position.x));
			f->store_32(uint32_t(v.position.y));
			f->store_32(uint32_t(v.size.x));
			f->store_32(uint32_t(v.size.y));
		} break;
		case Variant::VECTOR3: {
			f->store_32(VARIANT_VECTOR3);
			const Vector3 v = p_property;
			const real_t c[3] = { v.x, v.y, v.z };
			_store_reals(f, c, 3);
		} break;
		case Variant::VECTOR3I: {
			f->store_32(VARIANT_VECTOR3I);
			const Vector3i v = p_property;
			f->store_32(uint32_t(v.x));
			f->store_32(uint32_t(v.y));
			f->store_32(uint32_t(v.z));
		} break;
		case Variant::VECTOR4: {
			f->store_32(VARIANT_VECTOR4);
			const Vector4 v = p_property;
			const real_t c[4] = { v.x, v.y, v.z, v.w };
			_store_reals(f, c, 4);
		} break;
		case Variant::VECTOR4I: {
			f->store_32(VARIANT_VECTOR4I);
			const Vector4i v = p_property;
			f->store_32(uint32_t(v.x));
			f->store_32(uint32_t(v.y));
			f->store_32(uint32_t(v.z));
			f->store_32(uint32_t(v.w));
		} break;
		case Variant::PLANE: {
			f->store_32(VARIANT_PLANE);
			const Plane v = p_property;
			const real_t c[4] = { v.normal.x, v.normal.y, v.normal.z, v.d };
			_store_reals(f, c, 4);
		} break;
		case Variant::QUATERNION: {
			f->store_32(VARIANT_QUATERNION);
			const Quaternion v = p_property;
			const real_t c[4] = { v.x, v.y, v.z, v.w };
			_store_reals(f, c, 4);
		} break;
		case Variant::AABB: {
			f->store_32(VARIANT_AABB);
			const AABB v = p_property;
			const real_t c[6] = { v.position.x, v.position.y, v.position.z, v.size.x, v.size.y, v.size.z };
			_store_reals(f, c, 6);
		} break;
		case Variant::TRANSFORM2D: {
			f->store_32(VARIANT_TRANSFORM2D);
			const Transform2D v = p_property;
			for (int i = 0; i < 3; i++) {
				const real_t c[2] = { v.columns[i].x, v.columns[i].y };
				_store_reals(f, c, 2);
			}
		} break;
		case Variant::BASIS: {
			f->store_32(VARIANT_BASIS);
			const Basis v = p_property;
			for (int i = 0; i < 3; i++) {
				const real_t c[3] = { v.rows[i].x, v.rows[i].y, v.rows[i].z };
				_store_reals(f, c, 3);
			}
		} break;
		case Variant::TRANSFORM3D: {
			f->store_32(VARIANT_TRANSFORM3D);
			const Transform3D v = p_property;
			for (int i = 0; i < 3; i++) {
				const real_t c[3] = { v.basis.rows[i].x, v.basis.rows[i].y, v.basis.rows[i].z };
				_store_reals(f, c, 3);
			}
			const real_t o[3] = { v.origin.x, v.origin.y, v.origin.z };
			_store_reals(f, o, 3);
		} break;
		case Variant::PROJECTION: {
			f->store_32(VARIANT_PROJECTION);
			const Projection v = p_property;
			for (int i = 0; i < 4; i++) {
				const real_t c[4] = { v.columns[i].x, v.columns[i].y, v.columns[i].z, v.columns[i].w };
				_store_reals(f, c, 4);
			}
		} break;
		case Variant::COLOR: {
			f->store_32(VARIANT_COLOR);
			const Color v = p_property;
			f->store_float(v.r);
			f->store_float(v.g);
			f->store_float(v.b);
			f->store_float(v.a);
		} break;
		case Variant::STRING_NAME: {
			f->store_32(VARIANT_STRING_NAME);
			write_string(f, String(p_property));
		} break;
		case Variant::NODE_PATH: {
			f->store_32(VARIANT_NODE_PATH);
			const NodePath np = p_property;
			f->store_16(uint16_t(np.get_name_count()));
			uint16_t snc = uint16_t(np.get_subname_count());
			if (np.is_absolute()) {
				snc |= 0x8000;
			}
			f->store_16(snc);
			for (int i = 0; i < np.get_name_count(); i++) {
				if (const uint32_t *idx = name_indices.getptr(np.get_name(i))) {
					f->store_32(*idx);
				} else {
					write_string(f, np.get_name(i), true);
				}
			}
			for (int i = 0; i < np.get_subname_count(); i++) {
				if (const uint32_t *idx = name_indices.getptr(np.get_subname(i))) {
					f->store_32(*idx);
				} else {
					write_string(f, np.get_subname(i), true);
				}
			}
		} break;
		case Variant::RID: {
			f->store_32(VARIANT_RID);
			WARN_PRINT("Can't save RIDs.");
			const RID val = p_property;
			f->store_32(uint32_t(val.get_id()));
		} break;
		case Variant::OBJECT: {
			f->store_32(VARIANT_OBJECT);
			Ref<Resource> res = Ref<Resource>(Object::cast_to<Resource>(p_property.get_validated_object()));
			if (res.is_null() || res->get_meta("_skip_save_", false)) {
				f->store_32(OBJECT_EMPTY);
				return;
			}

			if (!res->is_built_in()) {
				if (const uint32_t *ext = external_indices.getptr(res)) {
					f->store_32(OBJECT_EXTERNAL_RESOURCE_INDEX);
					f->store_32(*ext);
					return;
				}
				if (bundle_all) {
					if (const uint32_t *idx = internal_paths.getptr(res->get_path())) {
						f->store_32(OBJECT_INTERNAL_RESOURCE);
						f->store_32(*idx);
						return;
					}
				}
				// The circular reference that collection reported: it loads as null.
				f->store_32(OBJECT_EMPTY);
				return;
			}

			if (const uint32_t *idx = internal_indices.getptr(res)) {
				f->store_32(OBJECT_INTERNAL_RESOURCE);
				f->store_32(*idx);
				return;
			}
			f->store_32(OBJECT_EMPTY);
			ERR_FAIL_MSG("Resource was not pre cached for the resource section, most likely due to circular reference.");
		} break;
		case Variant::CALLABLE: {
			f->store_32(VARIANT_CALLABLE);
			WARN_PRINT("Can't save Callables.");
		} break;
		case Variant::SIGNAL: {
			f->store_32(VARIANT_SIGNAL);
			WARN_PRINT("Can't save Signals.");
		} break;
		case Variant::DICTIONARY: {
			f->store_32(VARIANT_DICTIONARY);
			const Dictionary d = p_property;
			f->store_32(uint32_t(d.size()));
			const Array keys = d.keys();
			for (int i = 0; i < keys.size(); i++) {
				_write_variant(f, keys[i], PropertyInfo(), p_depth + 1);
				_write_variant(f, d[keys[i]], PropertyInfo(), p_depth + 1);
			}
		} break;
		case Variant::ARRAY: {
			f->store_32(VARIANT_ARRAY);
			const Array a = p_property;
			f->store_32(uint32_t(a.size()));
			for (int i = 0; i < a.size(); i++) {
				_write_variant(f, a[i], PropertyInfo(), p_depth + 1);
			}
		} break;
		case Variant::PACKED_BYTE_ARRAY: {
			f->store_32(VARIANT_PACKED_BYTE_ARRAY);
			const Vector<uint8_t> arr = p_property;
			const int len = arr.size();
			f->store_32(uint32_t(len));
			f->store_buffer(arr.ptr(), len);
			const int extra = 4 - (len % 4);
			if (extra < 4) {
				for (int i = 0; i < extra; i++) {
					f->store_8(0);
				}
			}
		} break;
		case Variant::PACKED_INT32_ARRAY: {
			_store_packed<int32_t>(f, VARIANT_PACKED_INT32_ARRAY, p_property, [&](int32_t p_value) { f->store_32(uint32_t(p_value)); });
		} break;
		case Variant::PACKED_INT64_ARRAY: {
			_store_packed<int64_t>(f, VARIANT_PACKED_INT64_ARRAY, p_property, [&](int64_t p_value) { f->store_64(uint64_t(p_value)); });
		} break;
		case Variant::PACKED_FLOAT32_ARRAY: {
			_store_packed<float>(f, VARIANT_PACKED_FLOAT32_ARRAY, p_property, [&](float p_value) { f->store_float(p_value); });
		} break;
		case Variant::PACKED_FLOAT64_ARRAY: {
			_store_packed<double>(f, VARIANT_PACKED_FLOAT64_ARRAY, p_property, [&](double p_value) { f->store_double(p_value); });
		} break;
		case Variant::PACKED_STRING_ARRAY: {
			_store_packed<String>(f, VARIANT_PACKED_STRING_ARRAY, p_property, [&](const String &p_value) { write_string(f, p_value); });
		} break;
		case Variant::PACKED_VECTOR2_ARRAY: {
			_store_packed<Vector2>(f, VARIANT_PACKED_VECTOR2_ARRAY, p_property, [&](const Vector2 &p_value) {
				f->store_real(p_value.x);
				f->store_real(p_value.y);
			});
		} break;
		case Variant::PACKED_VECTOR3_ARRAY: {
			_store_packed<Vector3>(f, VARIANT_PACKED_VECTOR3_ARRAY, p_property, [&](const Vector3 &p_value) {
				f->store_real(p_value.x);
				f->store_real(p_value.y);
				f->store_real(p_value.z);
			});
		} break;
		case Variant::PACKED_COLOR_ARRAY: {
			_store_packed<Color>(f, VARIANT_PACKED_COLOR_ARRAY, p_property, [&](const Color &p_value) {
				f->store_float(p_value.r);
				f->store_float(p_value.g);
				f->store_float(p_value.b);
				f->store_float(p_value.a);
			});
		} break;
		case Variant::PACKED_VECTOR4_ARRAY: {
			_store_packed<Vector4>(f, VARIANT_PACKED_VECTOR4_ARRAY, p_property, [&](const Vector4 &p_value) {
				f->store_real(p_value.x);
				f->store_real(p_value.y);
				f->store_real(p_value.z);
				f->store_real(p_value.w);
			});
		} break;
		default: {
			ERR_FAIL_MSG("Invalid variant.");
		}
	}
}

Error BinaryResourceWriter::save(const String &p_path, const Ref<Resource> &p_resource, uint32_t p_flags) {
	ERR_FAIL_COND_V(p_resource.is_null(), ERR_INVALID_PARAMETER);
	Resource::seed_scene_id_generator(p_path.hash());

	Error err = OK;
	Ref<FileAccess> f;
	if (p_flags & ResourceSaver::FLAG_COMPRESS) {
		Ref<FileAccessCompressed> fac;
		fac.instantiate();
		fac->set_format("RSCC", Compression::MODE_ZSTD, COMPRESSED_BLOCK_SIZE);
		err = fac->open_internal(p_path, FileAccess::WRITE);
		if (err == OK) {
			f = fac;
		}
	} else {
		f = FileAccess::open(p_path, FileAccess::WRITE, &err);
		if (err == OK && f.is_null()) {
			err = ERR_CANT_CREATE;
		}
	}
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot create file '%s'.", p_path));

	use_relative_paths = p_flags & ResourceSaver::FLAG_RELATIVE_PATHS;
	bundle_all = p_flags & ResourceSaver::FLAG_BUNDLE_RESOURCES;
	omit_editor_properties = p_flags & ResourceSaver::FLAG_OMIT_EDITOR_PROPERTIES;
	write_big_endian = p_flags & ResourceSaver::FLAG_SAVE_BIG_ENDIAN;
	replace_subresource_paths = p_flags & ResourceSaver::FLAG_REPLACE_SUBRESOURCE_PATHS;
	if (!p_path.begins_with("res://")) {
		replace_subresource_paths = false;
	}
	base_dir = p_path.get_base_dir();
	target_path = _localize(p_path);

	_find_resources(p_resource, true);

	if (!(p_flags & ResourceSaver::FLAG_COMPRESS)) {
		f->store_buffer((const uint8_t *)"RSRC", 4);
	}
	f->store_32(write_big_endian ? 1 : 0);
	f->store_32(0); // 64-bit reals are never written.
	f->set_big_endian(write_big_endian);

	f->store_32(ENGINE_MAJOR);
	f->store_32(ENGINE_MINOR);
	f->store_32(FORMAT_VERSION);

	if (f->get_error() != OK && f->get_error() != ERR_FILE_EOF) {
		return ERR_CANT_CREATE;
	}

	write_string(f, saved_class_of(p_resource));
	f->store_64(0); // Import metadata offset.

	// Script classes come with scripts, which this run-time does not register yet.
	const uint32_t format_flags = FORMAT_FLAG_NAMED_SCENE_IDS | FORMAT_FLAG_UIDS;
	f->store_32(format_flags);
	const int64_t uid = ResourceSaver::get_resource_id_for_path(p_path, true);
	f->store_64(uint64_t(uid));
	for (int i = 0; i < RESERVED_FIELDS; i++) {
		f->store_32(0);
	}

	List<RecordPlan> resources;
	for (const Ref<Resource> &E : to_save) {
		RecordPlan &rp = resources.push_back(RecordPlan())->get();
		rp.type = saved_class_of(E);

		const Dictionary missing_resource_properties = E->get_meta("_missing_resources", Dictionary());

		List<PropertyInfo> property_list;
		E->get_property_list(&property_list);
		for (const PropertyInfo &F : property_list) {
			if (omit_editor_properties && F.name.begins_with("__editor")) {
				continue;
			}
			if (F.name == "metadata/_missing_resources") {
				continue;
			}
			if (!(F.usage & PROPERTY_USAGE_STORAGE) && !missing_resource_properties.has(F.name)) {
				continue;
			}

			PropertyRecord p;
			p.name_index = intern_name(F.name);
			if (F.usage & PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT) {
				if (const Variant *kept = non_persistent_values.getptr(PropertyKey{ E, F.name })) {
					p.value = *kept;
				}
			} else {
				p.value = E->get(F.name);
			}

			if (F.type == Variant::OBJECT && missing_resource_properties.has(F.name)) {
				Ref<Resource> res = Ref<Resource>(Object::cast_to<Resource>(p.value.get_validated_object()));
				if (res.is_null()) {
					p.value = missing_resource_properties[F.name];
				}
			}

			if (F.name != "script") {
				bool valid = false;
				const Variant default_value = ClassDB::get_property_default_value(E->get_class_name(), F.name, &valid);
				if (valid && default_value.get_type() != Variant::NIL) {
					bool eq_valid = false;
					Variant result;
					Variant::evaluate(Variant::OP_EQUAL, p.value, default_value, result, eq_valid);
					if (eq_valid && bool(result)) {
						continue;
					}
				}
			}

			p.pi = F;
			rp.properties.push_back(p);
		}
	}

	f->store_32(uint32_t(names.size()));
	for (int i = 0; i < names.size(); i++) {
		write_string(f, names[i]);
	}

	Vector<Ref<Resource>> save_order;
	save_order.resize(external_indices.size());
	for (const KeyValue<Ref<Resource>, uint32_t> &E : external_indices) {
		save_order.set(E.value, E.key);
	}

	f->store_32(uint32_t(save_order.size()));
	for (int i = 0; i < save_order.size(); i++) {
		write_string(f, save_order[i]->get_saved_class_name());
		String res_path = save_order[i]->get_path();
		if (use_relative_paths) {
			res_path = base_dir.relative_path_to_file(res_path);
		}
		write_string(f, res_path);
		f->store_64(uint64_t(ResourceSaver::get_resource_id_for_path(save_order[i]->get_path(), false)));
	}

	// Built-in resources keep their IDs unless two of them share one.
	HashSet<String> used_unique_ids;
	for (const Ref<Resource> &r : to_save) {
		if (r->is_built_in()) {
			const String id = r->get_scene_unique_id();
			if (!id.is_empty()) {
				if (used_unique_ids.has(id)) {
					r->set_scene_unique_id("");
				} else {
					used_unique_ids.insert(id);
				}
			}
		}
	}

	f->store_32(uint32_t(to_save.size()));
	Vector<uint64_t> ofs_pos;
	int res_index = 0;
	for (const Ref<Resource> &r : to_save) {
		if (r->is_built_in()) {
			if (r->get_scene_unique_id().is_empty()) {
				String new_id;
				while (true) {
					new_id = saved_class_of(r) + "_" + Resource::generate_scene_unique_id();
					if (!used_unique_ids.has(new_id)) {
						break;
					}
				}
				r->set_scene_unique_id(new_id);
				used_unique_ids.insert(new_id);
			}
			write_string(f, "local://" + r->get_scene_unique_id());
			if (replace_subresource_paths) {
				r->set_path(p_path + "::" + r->get_scene_unique_id(), true);
			}
		} else {
			write_string(f, r->get_path());
			internal_paths[r->get_path()] = res_index;
		}
		ofs_pos.push_back(f->get_position());
		f->store_64(0); // Patched below once the record offsets are known.
		internal_indices[r] = res_index++;
	}

	Vector<uint64_t> ofs_table;
	for (const RecordPlan &rp : resources) {
		ofs_table.push_back(f->get_position());
		write_string(f, rp.type);
		f->store_32(uint32_t(rp.properties.size()));
		for (const PropertyRecord &p : rp.properties) {
			f->store_32(p.name_index);
			write_variant(f, p.value, p.pi);
		}
	}

	for (int i = 0; i < ofs_table.size(); i++) {
		f->seek(ofs_pos[i]);
		f->store_64(ofs_table[i]);
	}

	f->seek_end();
	f->store_buffer((const uint8_t *)"RSRC", 4);

	if (f->get_error() != OK && f->get_error() != ERR_FILE_EOF) {
		return ERR_CANT_CREATE;
	}
	return OK;
}

Error BinaryResourceWriter::set_uid(const String &p_path, int64_t p_uid) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_CANT_OPEN, vformat("Cannot open file '%s'.", p_path));

	const String path = p_path;
	const String uidren_file = path + ".uidren";
	base_dir = path.get_base_dir();

	Ref<FileAccess> fw;
	bool recognized = true;
	const Error oerr = _open_rewrite_output(path, ".uidren", f, fw, recognized);
	if (!recognized) {
		return ERR_FILE_UNRECOGNIZED;
	}
	if (oerr != OK) {
		return oerr;
	}

	_copy_flag_words(f, fw);

	const uint32_t ver_major = f->get_32();
	const uint32_t ver_minor = f->get_32();
	const uint32_t ver_format = f->get_32();

	if (ver_format < FORMAT_VERSION_CAN_RENAME_DEPS) {
		fw.unref();
		_remove_temp(uidren_file);
		WARN_PRINT(vformat("This file is old, so it does not support UIDs, opening and resaving '%s'.", path));
		return ERR_UNAVAILABLE;
	}
	if (ver_format > FORMAT_VERSION || ver_major > ENGINE_MAJOR) {
		ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, _version_message(base_dir, ver_format, ver_major, ver_minor));
	}

	fw->store_32(ver_major);
	fw->store_32(ver_minor);
	fw->store_32(ver_format);

	ERR_FAIL_COND_V(!_copy_string(f, fw), ERR_FILE_CORRUPT); // Main type.
	fw->store_64(f->get_64()); // Import metadata offset.

	const uint32_t flags = f->get_32();
	f->get_64(); // The old UID.
	fw->store_32(flags | FORMAT_FLAG_UIDS);
	fw->store_64(uint64_t(p_uid));

	if (flags & FORMAT_FLAG_HAS_SCRIPT_CLASS) {
		ERR_FAIL_COND_V(!_copy_string(f, fw), ERR_FILE_CORRUPT);
	}

	_copy_rest(f, fw);
	f.unref();

	if (fw->get_error() != OK && fw->get_error() != ERR_FILE_EOF) {
		return ERR_CANT_CREATE;
	}

	fw.unref();
	return _replace_with_temp(p_path, uidren_file);
}

/* Format saver */

ResourceFormatSaverBinary *ResourceFormatSaverBinary::singleton = nullptr;

Error ResourceFormatSaverBinary::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	const String local_path = _localize(p_path);
	BinaryResourceWriter saver;
	return saver.save(local_path, p_resource, p_flags);
}

Error ResourceFormatSaverBinary::set_uid(const String &p_path, int64_t p_uid) {
	const String local_path = _localize(p_path);
	BinaryResourceWriter saver;
	return saver.set_uid(local_path, p_uid);
}

bool ResourceFormatSaverBinary::recognize(const Ref<Resource> & /*p_resource*/) const {
	return true; // Any resource can be stored in this format.
}

void ResourceFormatSaverBinary::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	ERR_FAIL_COND(p_resource.is_null());
	const String base = p_resource->saved_extension().to_lower();
	p_extensions->push_back(base);
	if (base != "res") {
		p_extensions->push_back("res");
	}
}

ResourceFormatSaverBinary::ResourceFormatSaverBinary() {
	singleton = this;
}

ResourceFormatSaverBinary::~ResourceFormatSaverBinary() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
