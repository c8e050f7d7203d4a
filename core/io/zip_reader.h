#pragma once

// Lists and reads the entries of ordinary ZIP archives, at any FileAccess path.

#include "core/io/file_access.h"
#include "core/object/ref_counted.h"

#include <minizip/unzip.h>

class ZIPReader : public RefCounted {
	ZVCLASS(ZIPReader, RefCounted);

	// Filled by the I/O table when the library opens the archive, emptied when it closes it.
	// An open archive without entries has the file and no library handle.
	Ref<FileAccess> fa;
	unzFile uzf = nullptr;

	static bool _is_empty_archive(const Ref<FileAccess> &p_file);

	// The current entry's full name, however long; false when it cannot be read.
	bool _current_name(String &r_name) const;

protected:
	static void _bind_methods();

public:
	Error open(const String &p_path);
	Error close();

	Vector<String> get_files();
	Vector<uint8_t> read_file(const String &p_path, bool p_case_sensitive = true);
	bool file_exists(const String &p_path, bool p_case_sensitive = true);
	int get_compression_level(const String &p_path, bool p_case_sensitive = true);

	ZIPReader() {}
	~ZIPReader();
};
