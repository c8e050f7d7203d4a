#pragma once

// Writes a data pack that the pack loader mounts: header, the stored files at
// aligned positions, and the directory at the end. Files and the directory may
// be encrypted; removal entries hide a path of a pack mounted earlier.

#include "core/io/file_access.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

class PCKPacker : public RefCounted {
	ZVCLASS(PCKPacker, RefCounted);

	Ref<FileAccess> file;
	int32_t alignment = 0;
	Vector<uint8_t> key;
	bool encrypt_directory = false;
	uint64_t data_start = 0;
	uint64_t data_start_field = 0;
	uint64_t directory_offset_field = 0;

	struct File {
		String pack_path;
		String source_path;
		uint64_t position = 0;
		uint64_t size = 0;
		uint8_t md5[16] = {};
		bool encrypted = false;
		bool removal = false;
	};
	Vector<File> entries;

	void _pad();

protected:
	static void _bind_methods();

public:
	// The build's pack key as hexadecimal digits: packs written with it mount in this build.
	static String default_key();

	Error pck_start(const String &p_pck_path, int p_alignment = 32, const String &p_key = default_key(), bool p_encrypt_directory = false);
	Error add_file(const String &p_target_path, const String &p_source_path, bool p_encrypt = false);
	Error add_file_removal(const String &p_target_path);
	Error flush(bool p_verbose = false);

	PCKPacker() {}
	~PCKPacker();
};
