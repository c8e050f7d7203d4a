#pragma once

// The one door to file contents: an abstract, reference-counted handle with one
// concrete kind per storage (host files, pipes, packs, memory, encrypted files...).
// This base maps the virtual roots, picks the kind for a path, and builds every
// typed and textual read and write on the two byte primitives.

#include "core/error/error_list.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

class FileAccess : public RefCounted {
	ZVCLASS(FileAccess, RefCounted);

public:
	enum AccessType : int32_t {
		ACCESS_RESOURCES,
		ACCESS_USERDATA,
		ACCESS_FILESYSTEM,
		ACCESS_NAMED_PIPE,
		ACCESS_MAX
	};

	enum ModeFlags : int32_t {
		READ = 1,
		WRITE = 2,
		READ_WRITE = 3,
		WRITE_READ = 7,
		// Internal only: skip the mounted packs. Never reaches a concrete kind.
		BYPASS_PACKS = 16,
	};

	enum CompressionMode : int32_t {
		COMPRESSION_FASTLZ = 0,
		COMPRESSION_DEFLATE = 1,
		COMPRESSION_ZSTD = 2,
		COMPRESSION_GZIP = 3,
		COMPRESSION_BROTLI = 4,
	};

	enum UnixPermissionFlags : int32_t {
		UNIX_EXECUTE_OTHER = 0x001,
		UNIX_WRITE_OTHER = 0x002,
		UNIX_READ_OTHER = 0x004,
		UNIX_EXECUTE_GROUP = 0x008,
		UNIX_WRITE_GROUP = 0x010,
		UNIX_READ_GROUP = 0x020,
		UNIX_EXECUTE_OWNER = 0x040,
		UNIX_WRITE_OWNER = 0x080,
		UNIX_READ_OWNER = 0x100,
		UNIX_RESTRICTED_DELETE = 0x200,
		UNIX_SET_GROUP_ID = 0x400,
		UNIX_SET_USER_ID = 0x800,
	};

	typedef Ref<FileAccess> (*CreateFunc)();

	// Set by whoever opened the file after reading the file's own header.
	bool double_reals = false;

private:
	bool big_endian = false;
	AccessType _access_type = ACCESS_FILESYSTEM;
	bool temp_file_created = false;
	bool keep_temp_file = false;
	String temp_file_path;

	static CreateFunc create_func[ACCESS_MAX];
	static thread_local Error last_open_error;

	// The roots of "res://" and "user://". The project settings will own the resource
	// path; until they exist, start-up sets it here.
	static bool resource_path_set;
	static String resource_path;
	static String user_data_dir;
	static inline void (*save_and_swap_func)(bool p_enable) = nullptr;

	template <typename T>
	static Ref<FileAccess> _create_builtin() {
		return memnew(T);
	}

	static Ref<FileAccess> _open(const String &p_path, int p_mode_flags, Error *r_error);

protected:
	static void _bind_methods();
	static void _bind_legacy_methods();

	// Scripts written against the previous interface called the stores for no result.
	void _store_8_compat(uint8_t p_dest) { store_8(p_dest); }
	void _store_16_compat(uint16_t p_dest) { store_16(p_dest); }
	void _store_32_compat(uint32_t p_dest) { store_32(p_dest); }
	void _store_64_compat(uint64_t p_dest) { store_64(p_dest); }
	void _store_half_compat(float p_dest) { store_half(p_dest); }
	void _store_float_compat(float p_dest) { store_float(p_dest); }
	void _store_double_compat(double p_dest) { store_double(p_dest); }
	void _store_real_compat(real_t p_real) { store_real(p_real); }
	void _store_buffer_compat(const Vector<uint8_t> &p_buffer) { store_buffer(p_buffer); }
	void _store_line_compat(const String &p_line) { store_line(p_line); }
	void _store_csv_line_compat(const Vector<String> &p_values, const String &p_delim) { store_csv_line(p_values, p_delim); }
	void _store_string_compat(const String &p_string) { store_string(p_string); }
	void _store_pascal_string_compat(const String &p_string) { store_pascal_string(p_string); }
	void _store_var_compat(const Variant &p_var, bool p_full_objects) { store_var(p_var, p_full_objects); }

	AccessType get_access_type() const { return _access_type; }
	virtual String fix_path(const String &p_path) const { return map_virtual_path(p_path); }

public:
	// Per-path attribute operations of the concrete kind.
	virtual uint32_t _get_unix_permissions(const String &p_file) = 0;
	virtual Error _set_unix_permissions(const String &p_file, uint32_t p_permissions) = 0;
	virtual bool _get_hidden_attribute(const String &p_file) = 0;
	virtual Error _set_hidden_attribute(const String &p_file, bool p_hidden) = 0;
	virtual bool _get_read_only_attribute(const String &p_file) = 0;
	virtual Error _set_read_only_attribute(const String &p_file, bool p_ro) = 0;

	virtual String map_virtual_path(const String &p_path) const;
	virtual Error open_internal(const String &p_path, int p_mode_flags) = 0;

	virtual uint64_t _get_modified_time(const String &p_file) = 0;
	virtual uint64_t _get_access_time(const String &p_file) = 0;
	virtual int64_t _get_size(const String &p_file) = 0;
	virtual void _assign_access_type(AccessType p_access) { _access_type = p_access; }

	virtual bool is_open() const = 0;
	virtual String get_path() const { return String(); }
	virtual String get_path_absolute() const { return String(); }

	virtual void seek(uint64_t p_position) = 0;
	virtual void seek_end(int64_t p_position = 0) = 0;
	virtual uint64_t get_position() const = 0;
	virtual uint64_t get_length() const = 0;
	virtual bool eof_reached() const = 0;

	virtual uint8_t get_8() const;
	virtual uint16_t get_16() const;
	virtual uint32_t get_32() const;
	virtual uint64_t get_64() const;
	virtual float get_half() const;
	virtual float get_float() const;
	virtual double get_double() const;
	virtual real_t get_real() const;

	// The one read primitive: the count actually read, or UINT64_MAX (-1) on misuse.
	virtual uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const = 0;
	virtual String get_line() const;
	virtual String read_token() const;
	virtual Vector<String> get_csv_line(const String &p_delim = ",") const;
	virtual String get_as_utf8_string(bool p_skip_cr = false) const;

	virtual void set_big_endian(bool p_big_endian) { big_endian = p_big_endian; }
	bool is_big_endian() const { return big_endian; }

	virtual Error get_error() const = 0;
	virtual Error resize(int64_t p_length) = 0;
	virtual void flush() = 0;

	virtual bool store_8(uint8_t p_dest);
	virtual bool store_16(uint16_t p_dest);
	virtual bool store_32(uint32_t p_dest);
	virtual bool store_64(uint64_t p_dest);
	virtual bool store_half(float p_dest);
	virtual bool store_float(float p_dest);
	virtual bool store_double(double p_dest);
	virtual bool store_real(real_t p_real);

	virtual bool store_string(const String &p_string);
	virtual bool store_line(const String &p_line);
	virtual bool store_csv_line(const Vector<String> &p_values, const String &p_delim = ",");
	virtual bool store_pascal_string(const String &p_string);
	virtual String get_pascal_string();

	// The one write primitive: true when every byte was stored.
	virtual bool store_buffer(const uint8_t *p_src, uint64_t p_length) = 0;

	virtual void close() = 0;
	virtual bool file_exists(const String &p_name) = 0;
	virtual Error reopen_in_place(const String &p_path, int p_mode_flags);

	Vector<uint8_t> get_buffer(int64_t p_length) const;
	bool store_buffer(const Vector<uint8_t> &p_buffer);
	String get_as_text(bool p_skip_cr = false) const;
	// One value in the binary Variant form, after its 32-bit length.
	Variant get_var(bool p_allow_objects = false) const;
	bool store_var(const Variant &p_var, bool p_full_objects = false);

	// Virtual roots.
	static void set_resource_path(const String &p_path);
	static void clear_resource_path();
	static bool has_resource_path() { return resource_path_set; }
	static String get_resource_path() { return resource_path; }
	static void set_user_data_dir(const String &p_dir);
	static String get_user_data_dir() { return user_data_dir; }

	// The process-wide save-and-swap switch: while on, a file opened for writing is written
	// beside its path and put in place when closed. The host's file kind keeps the switch
	// and installs its setter here.
	typedef void (*SaveAndSwapFunc)(bool p_enable);
	static void set_save_and_swap_func(SaveAndSwapFunc p_func) { save_and_swap_func = p_func; }
	static void set_use_save_and_swap(bool p_enable);

	// Factories.
	static Ref<FileAccess> create(AccessType p_access);
	static Ref<FileAccess> create_for_location(const String &p_path);
	static AccessType access_type_for_path(const String &p_path);
	static CreateFunc factory_for(AccessType p_access);
	static void set_factory(AccessType p_access, CreateFunc p_func);
	template <typename T>
	static void make_default(AccessType p_access) {
		set_factory(p_access, _create_builtin<T>);
	}

	static Ref<FileAccess> open(const String &p_path, int p_mode_flags, Error *r_error = nullptr);
	static bool exists(const String &p_name);

	static uint64_t get_modified_time(const String &p_file);
	static uint64_t get_access_time(const String &p_file);
	static int64_t get_size(const String &p_file);
	static uint32_t get_unix_permissions(const String &p_file);
	static Error set_unix_permissions(const String &p_file, uint32_t p_permissions);
	static bool get_hidden_attribute(const String &p_file);
	static Error set_hidden_attribute(const String &p_file, bool p_hidden);
	static bool get_read_only_attribute(const String &p_file);
	static Error set_read_only_attribute(const String &p_file, bool p_ro);

	static Vector<uint8_t> get_file_as_bytes(const String &p_path, Error *r_error = nullptr);
	static String get_file_as_string(const String &p_path, Error *r_error = nullptr);

	static String get_md5(const String &p_file);
	static String get_sha256(const String &p_file);
	static String get_multiple_md5(const Vector<String> &p_file);

	// A fresh file in the OS temporary directory, removed with its last handle unless kept.
	static Ref<FileAccess> create_temp(int p_mode_flags, const String &p_prefix = "", const String &p_extension = "", bool p_keep = false, Error *r_error = nullptr);

	// Script-facing openers: failure is a null result and this thread's open error.
	static Ref<FileAccess> _create_temp(int p_mode_flags, const String &p_prefix = "", const String &p_extension = "", bool p_keep = false);
	static Ref<FileAccess> _open_for_script(const String &p_path, ModeFlags p_mode_flags);
	static Ref<FileAccess> open_encrypted(const String &p_path, ModeFlags p_mode_flags, const Vector<uint8_t> &p_key, const Vector<uint8_t> &p_iv = Vector<uint8_t>());
	static Ref<FileAccess> open_encrypted_with_pass(const String &p_path, ModeFlags p_mode_flags, const String &p_pass);
	static Ref<FileAccess> open_compressed(const String &p_path, ModeFlags p_mode_flags, CompressionMode p_compress_mode = COMPRESSION_FASTLZ);
	static Error get_open_error() { return last_open_error; }
	static Vector<uint8_t> _get_file_as_bytes_for_script(const String &p_path);
	static String _get_file_as_string_for_script(const String &p_path);

	static void _set_last_open_error(Error p_error) { last_open_error = p_error; }

	FileAccess() {}
	virtual ~FileAccess();
};

