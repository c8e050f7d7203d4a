#pragma once

// Writes ordinary ZIP archives entry by entry, at any FileAccess path.

#include "core/io/file_access.h"
#include "core/object/ref_counted.h"

#include <minizip/zip.h>

class ZIPPacker : public RefCounted {
	ZVCLASS(ZIPPacker, RefCounted);

	// Filled by the I/O table when the library opens the archive, emptied when it closes it.
	Ref<FileAccess> fa;
	zipFile zf = nullptr;
	int compression_level = -1;

protected:
	static void _bind_methods();

public:
	enum ZipAppend : int32_t {
		APPEND_CREATE = 0,
		APPEND_CREATEAFTER = 1,
		APPEND_ADDINZIP = 2,
	};

	enum CompressionLevel : int32_t {
		COMPRESSION_DEFAULT = -1,
		COMPRESSION_NONE = 0,
		COMPRESSION_FAST = 1,
		COMPRESSION_BEST = 9,
	};

	Error open(const String &p_path, ZipAppend p_append = APPEND_CREATE);
	Error close();

	void set_compression_level(int p_compression_level);
	int get_compression_level() const;

	Error start_file(const String &p_path);
	Error write_file(const Vector<uint8_t> &p_data);
	Error close_file();

	ZIPPacker() {}
	~ZIPPacker();
};
