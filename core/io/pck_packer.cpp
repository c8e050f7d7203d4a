#include "core/io/pck_packer.h"

#include "core/crypto/crypto_core.h"
#include "core/error/error_macros.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_pack.h"
#include "core/object/class_db.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"

static int _hex_value(char32_t p_c) {
	if (p_c >= '0' && p_c <= '9') {
		return p_c - '0';
	}
	if (p_c >= 'a' && p_c <= 'f') {
		return p_c - 'a' + 10;
	}
	return -1;
}

String PCKPacker::default_key() {
	static const char *digits = "0123456789abcdef";
	String s;
	for (int i = 0; i < 32; i++) {
		s += String::chr(digits[pack_encryption_key[i] >> 4]);
		s += String::chr(digits[pack_encryption_key[i] & 0xf]);
	}
	return s;
}

void PCKPacker::_pad() {
	const uint64_t pos = file->get_position();
	const uint64_t pad = pos % alignment;
	if (pad > 0) {
		for (uint64_t i = 0; i < alignment - pad; i++) {
			file->store_8(0);
		}
	}
}

Error PCKPacker::pck_start(const String &p_pck_path, int p_alignment, const String &p_key, bool p_encrypt_directory) {
	ERR_FAIL_COND_V_MSG((p_key.is_empty() || !p_key.is_valid_hex_number(false) || p_key.length() != 64), ERR_CANT_CREATE, "Invalid Encryption Key (must be 64 characters long).");
	ERR_FAIL_COND_V_MSG(p_alignment <= 0, ERR_CANT_CREATE, "Invalid alignment, must be greater then 0.");

	const String _key = p_key.to_lower();
	Vector<uint8_t> new_key;
	new_key.resize(32);
	for (int i = 0; i < 32; i++) {
		const int hi = _hex_value(_key[i * 2 + 0]);
		const int lo = _hex_value(_key[i * 2 + 1]);
		// A sign passes the number check but is no digit of a key.
		ERR_FAIL_COND_V_MSG(hi < 0 || lo < 0, ERR_CANT_CREATE, "Invalid Encryption Key (must be 64 characters long).");
		new_key.set(i, (uint8_t)((hi << 4) | lo));
	}
	key = new_key;
	encrypt_directory = p_encrypt_directory;

	file = FileAccess::open(p_pck_path, FileAccess::WRITE);
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_CANT_CREATE, "Can't open file to write: '" + p_pck_path + "'.");

	alignment = p_alignment;

	file->store_32(PACK_HEADER_MAGIC);
	file->store_32(PACK_FORMAT_VERSION);
	file->store_32(4);
	file->store_32(5);
	file->store_32(1);

	uint32_t pack_flags = PACK_REL_FILEBASE;
	if (encrypt_directory) {
		pack_flags |= PACK_DIR_ENCRYPTED;
	}
	file->store_32(pack_flags);

	data_start_field = file->get_position();
	file->store_64(0);
	directory_offset_field = file->get_position();
	file->store_64(0);

	for (int i = 0; i < 16; i++) {
		file->store_32(0);
	}

	_pad();

	data_start = file->get_position();
	file->seek(data_start_field);
	file->store_64(data_start);
	file->seek(data_start);

	entries.clear();
	return OK;
}

Error PCKPacker::add_file_removal(const String &p_target_path) {
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, "File must be opened before use.");

	File pf;
	pf.pack_path = PackRegistry::normalize_path(p_target_path);
	pf.position = file->get_position();
	pf.removal = true;
	entries.push_back(pf);
	return OK;
}

Error PCKPacker::add_file(const String &p_target_path, const String &p_source_path, bool p_encrypt) {
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, "File must be opened before use.");

	Ref<FileAccess> f = FileAccess::open(p_source_path, FileAccess::READ);
	if (f.is_null()) {
		return ERR_FILE_CANT_OPEN;
	}

	File pf;
	pf.pack_path = PackRegistry::normalize_path(p_target_path);
	pf.source_path = p_source_path;
	pf.position = file->get_position();

	// Read whole, once: for the MD5 and for storing. The size is what was read.
	const Vector<uint8_t> data = f->get_buffer((int64_t)f->get_length());
	pf.size = data.size();
	CryptoCore::md5(data.ptr(), data.size(), pf.md5);
	pf.encrypted = p_encrypt;

	if (p_encrypt) {
		Ref<FileAccessEncrypted> fae;
		fae.instantiate();
		ERR_FAIL_COND_V(fae.is_null(), ERR_CANT_CREATE);

		Error err = fae->open_and_parse(file, key, FileAccessEncrypted::MODE_WRITE_AES256, false);
		ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);

		fae->store_buffer(data);
		// Closing writes the encrypted stream into the pack.
		fae->close();
	} else {
		file->store_buffer(data);
	}

	_pad();

	entries.push_back(pf);
	return OK;
}

Error PCKPacker::flush(bool p_verbose) {
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, "File must be opened before use.");

	_pad();

	// The pack starts at offset 0 of its file, so the position is also relative to the pack.
	const uint64_t directory_offset = file->get_position();
	file->seek(directory_offset_field);
	file->store_64(directory_offset);
	file->seek(directory_offset);

	file->store_32(entries.size());

	Ref<FileAccessEncrypted> fae;
	Ref<FileAccess> fhead = file;

	if (encrypt_directory) {
		fae.instantiate();
		ERR_FAIL_COND_V(fae.is_null(), ERR_CANT_CREATE);

		Error err = fae->open_and_parse(file, key, FileAccessEncrypted::MODE_WRITE_AES256, false);
		ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);

		fhead = fae;
	}

	for (int i = 0; i < entries.size(); i++) {
		const File &e = entries[i];
		const CharString utf8_string = e.pack_path.utf8();
		const uint32_t string_len = utf8_string.length();
		const uint32_t pad = (4 - (string_len % 4)) % 4;

		fhead->store_32(string_len + pad);
		fhead->store_buffer((const uint8_t *)utf8_string.get_data(), string_len);
		for (uint32_t j = 0; j < pad; j++) {
			fhead->store_8(0);
		}

		fhead->store_64(e.position - data_start);
		fhead->store_64(e.size);
		fhead->store_buffer(e.md5, 16);

		uint32_t flags = 0;
		if (e.encrypted) {
			flags |= PACK_FILE_ENCRYPTED;
		}
		if (e.removal) {
			flags |= PACK_FILE_REMOVAL;
		}
		fhead->store_32(flags);

		if (p_verbose) {
			const float pct = (float)i / (float)entries.size() * 100.0f;
			print_line(vformat("[%d/%d - %d%%] PCKPacker flush: %s -> %s", i, entries.size(), (int)pct, e.source_path, e.pack_path));
		}
	}

	if (fae.is_valid()) {
		fae->close();
		fhead.unref();
		fae.unref();
	}

	file.unref();
	return OK;
}

PCKPacker::~PCKPacker() {
	if (file.is_valid()) {
		flush();
	}
}

void PCKPacker::_bind_methods() {
	ClassDB::bind_method(D_METHOD("pck_start"), &PCKPacker::pck_start, 32, default_key(), false);
	ClassDB::bind_method(D_METHOD("add_file"), &PCKPacker::add_file, false);
	ClassDB::bind_method(D_METHOD("add_file_removal"), &PCKPacker::add_file_removal);
	ClassDB::bind_method(D_METHOD("flush"), &PCKPacker::flush, false);
}
