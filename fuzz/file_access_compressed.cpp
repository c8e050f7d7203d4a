// Feeds arbitrary bytes to the block-compressed file reader through a memory file
// handed to open_after_magic (the first four input bytes stand for the consumed
// magic). A second pass writes the input body as a valid file in the mode picked by the
// first byte and damages one byte of it, so the block decoders see near-valid data.
// Checks: no crash, no access outside the buffers, a closed reader after a failed open,
// reads that never return more than asked, and seeks that never move past the length.

#include "core/io/file_access_compressed.h"
#include "core/io/file_access_memory.h"
#include "core/string/print_string.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

static void _read_all(std::vector<uint8_t> &r_file, uint8_t p_seek_seed) {
	Ref<FileAccessMemory> inner;
	inner.instantiate();
	inner->open_block(r_file.data(), r_file.size());
	inner->seek(MIN((size_t)4, r_file.size()));

	Ref<FileAccessCompressed> fac;
	fac.instantiate();
	const Error err = fac->open_after_magic(inner);
	if (err != OK) {
		if (fac->is_open()) {
			abort();
		}
		return;
	}
	const uint64_t length = fac->get_length();
	uint8_t chunk[1000];
	uint64_t total = 0;
	while (true) {
		const uint64_t got = fac->get_buffer(chunk, sizeof(chunk));
		if (got == UINT64_MAX) {
			break; // A damaged block.
		}
		if (got > sizeof(chunk)) {
			abort();
		}
		total += got;
		if (got < sizeof(chunk)) {
			if (total != length || !fac->eof_reached()) {
				abort();
			}
			break;
		}
	}
	// A few seeks spread over the content.
	for (int i = 0; i < 4 && length > 0; i++) {
		const uint64_t pos = (length * (uint64_t)((p_seek_seed + i * 61) & 0xFF)) / 255;
		fac->seek(pos);
		if (fac->get_position() > length) {
			abort();
		}
		uint8_t b;
		const uint64_t got = fac->get_buffer(&b, 1);
		// -1 from a damaged block is allowed; more than asked is not.
		if (got != UINT64_MAX && got > 1) {
			abort();
		}
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	// The reports would flood the output; the writer's file lives in memory.
	static bool ready = (set_print_error_enabled(false), FileAccess::set_factory(FileAccess::ACCESS_FILESYSTEM, FileAccessMemory::create), true);
	(void)ready;
	if (p_size < 1 || p_size > (1 << 18)) {
		return 0;
	}

	// The input as it is.
	std::vector<uint8_t> file(p_data, p_data + p_size);
	_read_all(file, p_data[0]);

	// The input body written as a valid file, then damaged by the input's own bytes.
	static const Compression::Mode modes[] = { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP };
	const Compression::Mode mode = modes[p_data[0] & 3];
	const uint32_t block_size = 16u << ((p_data[0] >> 2) & 7);
	const size_t body = p_size - 1;
	std::vector<uint8_t> block(body * 2 + 64 * (body / block_size + 1) + 256, 0);
	Vector<uint8_t> backing;
	backing.resize((int64_t)block.size());
	memset(backing.ptrw(), 0, block.size());
	FileAccessMemory::register_memory_file("/fuzz/zcmp", backing);
	{
		Ref<FileAccessCompressed> writer;
		writer.instantiate();
		writer->set_format("ZCPF", mode, block_size);
		if (writer->open_internal("/fuzz/zcmp", FileAccess::WRITE) != OK) {
			abort();
		}
		writer->store_buffer(p_data + 1, body);
		writer->close();
	}
	Vector<uint8_t> written = FileAccess::get_file_as_bytes("/fuzz/zcmp");
	std::vector<uint8_t> valid(written.ptr(), written.ptr() + written.size());
	if (valid.size() > 4 && p_size > 2) {
		valid[p_data[1] % valid.size()] ^= p_data[p_size - 1] | 1;
	}
	_read_all(valid, p_data[p_size - 1]);
	FileAccessMemory::release_registry();
	return 0;
}
