#pragma once

// minizip reads and writes through these tables instead of the C runtime, so
// archives can live at any FileAccess path ("res://", "user://", host paths).
// The table's opaque value is the address of a Ref<FileAccess> owned by the
// caller: opening fills it, closing empties it.

#include "core/io/file_access.h"

#include <minizip/ioapi.h>

void *zipio_open(voidpf p_opaque, const char *p_fname, int p_mode);
uLong zipio_read(voidpf p_opaque, voidpf p_stream, void *p_buf, uLong p_size);
uLong zipio_write(voidpf p_opaque, voidpf p_stream, const void *p_buf, uLong p_size);
long zipio_tell(voidpf p_opaque, voidpf p_stream);
long zipio_seek(voidpf p_opaque, voidpf p_stream, uLong p_offset, int p_origin);
int zipio_close(voidpf p_opaque, voidpf p_stream);
int zipio_testerror(voidpf p_opaque, voidpf p_stream);

// Allocation hooks for zlib streams: cleared engine memory.
voidpf zipio_alloc(voidpf p_opaque, uInt p_items, uInt p_size);
void zipio_free(voidpf p_opaque, voidpf p_address);

zlib_filefunc_def zipio_create_io(Ref<FileAccess> *p_data);
