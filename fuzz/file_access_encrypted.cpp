// Feeds arbitrary bytes to the encrypted-file reader through a memory file. The first
// byte picks the form (bit 0: with the magic) and the start offset in the data (bits
// 1-3); the key is fixed, so most inputs fail the digest check, and a second pass
// re-encrypts the input body so that the decryption path itself is exercised. Checks:
// no crash, no access outside the buffers, a closed reader after every failure, and a
// length within what the input could hold after a success.

#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_memory.h"
#include "core/string/print_string.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

static Vector<uint8_t> _fuzz_key() {
	Vector<uint8_t> key;
	for (int i = 0; i < 32; i++) {
		key.push_back((uint8_t)(i * 13 + 5));
	}
	return key;
}

static void _read_all(std::vector<uint8_t> &r_file, size_t p_offset, bool p_magic, const Vector<uint8_t> &p_key) {
	Ref<FileAccessMemory> inner;
	inner.instantiate();
	inner->open_block(r_file.data(), r_file.size());
	inner->seek(p_offset);

	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	const Error err = fae->open_and_parse(inner, p_key, FileAccessEncrypted::MODE_READ, p_magic);
	if (err != OK) {
		if (fae->is_open()) {
			abort();
		}
		return;
	}
	if (fae->get_length() > r_file.size()) {
		abort();
	}
	// Every byte must be readable, in odd-sized steps, and nothing beyond.
	uint8_t chunk[7];
	uint64_t total = 0;
	while (true) {
		const uint64_t got = fae->get_buffer(chunk, sizeof(chunk));
		if (got > sizeof(chunk)) {
			abort();
		}
		total += got;
		if (got < sizeof(chunk)) {
			break;
		}
	}
	if (total != fae->get_length() || !fae->eof_reached()) {
		abort();
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool quiet = (set_print_error_enabled(false), true); // The reports would flood the output.
	(void)quiet;
	if (p_size < 1 || p_size > (1 << 20)) {
		return 0;
	}
	static const Vector<uint8_t> key = _fuzz_key();
	const bool magic = p_data[0] & 1;
	const size_t offset = (p_data[0] >> 1) & 7;

	// The input as it is.
	std::vector<uint8_t> file(p_data + 1, p_data + p_size);
	_read_all(file, MIN(offset, file.size()), magic, key);

	// The input body written as a valid block, then damaged by the input's own bytes.
	std::vector<uint8_t> block(p_size + 64 + 16, 0);
	Ref<FileAccessMemory> out;
	out.instantiate();
	out->open_block(block.data(), block.size());
	Ref<FileAccessEncrypted> writer;
	writer.instantiate();
	Vector<uint8_t> iv;
	for (int i = 0; i < 16; i++) {
		iv.push_back((uint8_t)i);
	}
	if (writer->open_and_parse(out, key, FileAccessEncrypted::MODE_WRITE_AES256, magic, iv) != OK) {
		abort();
	}
	writer->store_buffer(p_data + 1, p_size - 1);
	writer->close();
	block.resize(out->get_position());
	if (p_size > 2) {
		// Flip one header or data byte chosen by the input.
		block[p_data[1] % block.size()] ^= p_data[p_size - 1] | 1;
	}
	_read_all(block, 0, magic, key);
	return 0;
}
