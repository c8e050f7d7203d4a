#include "core/io/file_access_encrypted.h"

#include "core/crypto/crypto_core.h"
#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/os/mutex.h"

#include <cstring>

// One generator for every generated vector, made at first need. Writers may run on
// several threads, so creation and draws are serialised.
static CryptoCore::SecureRandom *_fae_static_rng = nullptr;
static Mutex _fae_rng_mutex;

void FileAccessEncrypted::release_random_generator() {
	MutexLock lock(_fae_rng_mutex);
	if (_fae_static_rng) {
		memdelete(_fae_static_rng);
		_fae_static_rng = nullptr;
	}
}

static Error _fae_random_iv(uint8_t r_iv[16]) {
	MutexLock lock(_fae_rng_mutex);
	if (_fae_static_rng == nullptr) {
		_fae_static_rng = memnew(CryptoCore::SecureRandom);
		if (_fae_static_rng == nullptr || _fae_static_rng->init() != OK) {
			if (_fae_static_rng) {
				memdelete(_fae_static_rng);
			}
			_fae_static_rng = nullptr;
			ERR_FAIL_V_MSG(FAILED, "Failed to initialize random number generator.");
		}
	}
	return _fae_static_rng->get_random_bytes(r_iv, 16);
}

Error FileAccessEncrypted::open_and_parse(Ref<FileAccess> p_base, const Vector<uint8_t> &p_key, Mode p_mode, bool p_with_magic, const Vector<uint8_t> &p_iv) {
	ERR_FAIL_COND_V_MSG(file.is_valid(), ERR_ALREADY_IN_USE, vformat("Can't open file while another file from path '%s' is open.", file->get_path_absolute()));
	ERR_FAIL_COND_V(p_key.size() != 32, ERR_INVALID_PARAMETER);
	ERR_FAIL_NULL_V(p_base.ptr(), ERR_INVALID_PARAMETER);

	pos = 0;
	eofed = false;
	use_magic = p_with_magic;

	if (p_mode == MODE_WRITE_AES256) {
		// The vector is settled before the inner file is taken: a refused open stays
		// closed and writes nothing at close.
		Vector<uint8_t> new_iv;
		if (p_iv.is_empty()) {
			new_iv.resize(16);
			const Error err = _fae_random_iv(new_iv.ptrw());
			if (err != OK) {
				return err;
			}
		} else {
			ERR_FAIL_COND_V(p_iv.size() != 16, ERR_INVALID_PARAMETER);
			new_iv = p_iv;
		}
		data.clear();
		writing = true;
		file = p_base;
		key = p_key;
		iv = new_iv;
		return OK;
	}

	ERR_FAIL_COND_V(p_mode != MODE_READ, ERR_INVALID_PARAMETER);

	writing = false;
	key = p_key;

	if (use_magic) {
		const uint32_t magic = p_base->get_32();
		ERR_FAIL_COND_V(magic != ENCRYPTED_HEADER_MAGIC, ERR_FILE_UNRECOGNIZED);
	}

	unsigned char md5d[16];
	p_base->get_buffer(md5d, 16);
	length = p_base->get_64();

	Vector<uint8_t> read_iv;
	read_iv.resize(16);
	p_base->get_buffer(read_iv.ptrw(), 16);
	iv = read_iv;

	base = p_base->get_position();
	// The length comes from the file: a value that cannot fit anywhere is as corrupt as
	// one the file is too short for (the sum would wrap).
	if (length > UINT64_MAX - base) {
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_base->get_length() < base + length\" is true. Returning: ERR_FILE_CORRUPT");
		return ERR_FILE_CORRUPT;
	}
	ERR_FAIL_COND_V(p_base->get_length() < base + length, ERR_FILE_CORRUPT);
	const uint64_t ds = (length % 16 == 0) ? length : length + (16 - length % 16);

	data.clear();
	if (ds > 0) {
		ERR_FAIL_COND_V(data.resize(ds) != OK, ERR_OUT_OF_MEMORY);
		uint64_t blen = p_base->get_buffer(data.ptrw(), ds);
		if (blen != ds) {
			data.clear();
		}
		ERR_FAIL_COND_V(blen != ds, ERR_FILE_CORRUPT);

		CryptoCore::AESCipher ctx;
		ctx.set_encryption_key(key.ptr(), 256);
		uint8_t iv_block[16];
		memcpy(iv_block, iv.ptr(), 16);
		ctx.cfb_decrypt(ds, iv_block, data.ptr(), data.ptrw());
	}

	data.resize(length);

	unsigned char hash[16];
	ERR_FAIL_COND_V(data.size() > INT32_MAX, ERR_BUG);
	ERR_FAIL_COND_V(CryptoCore::md5(data.ptr(), (int)data.size(), hash) != OK, ERR_BUG);

	if (String::hex_encode_buffer(hash, 16) != String::hex_encode_buffer(md5d, 16)) {
		data.clear();
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, "The MD5 sum of the decrypted file does not match the expected value. It could be that the file is corrupt, or that the provided decryption key is invalid.");
	}

	file = p_base;
	return OK;
}

Error FileAccessEncrypted::open_and_parse_password(Ref<FileAccess> p_base, const String &p_key, Mode p_mode) {
	// The key is the 32 ASCII codes of the password's MD5 written in hexadecimal.
	const String cs = p_key.md5_text();
	ERR_FAIL_COND_V(cs.length() != 32, ERR_INVALID_PARAMETER);
	Vector<uint8_t> key_md5;
	key_md5.resize(32);
	for (int i = 0; i < 32; i++) {
		key_md5.ptrw()[i] = (uint8_t)cs[i];
	}
	return open_and_parse(p_base, key_md5, p_mode, true);
}

Error FileAccessEncrypted::open_internal(const String & /*p_path*/, int /*p_mode_flags*/) {
	// Only opened through open_and_parse.
	return OK;
}

void FileAccessEncrypted::_close() {
	if (file.is_null()) {
		return;
	}

	if (writing) {
		const uint64_t size = data.size();
		const uint64_t len = (size % 16 == 0) ? size : size + (16 - size % 16);

		unsigned char hash[16];
		if (size > INT32_MAX) {
			ERR_PRINT("Encrypted content too large to store.");
			data.clear();
			file.unref();
			return;
		}
		ERR_FAIL_COND(CryptoCore::md5(data.ptr(), data.size(), hash) != OK);

		Vector<uint8_t> compressed;
		compressed.resize_zeroed(len);
		if (size > 0) {
			memcpy(compressed.ptrw(), data.ptr(), size);
		}

		CryptoCore::AESCipher ctx;
		ctx.set_encryption_key(key.ptr(), 256);

		if (use_magic) {
			file->store_32(ENCRYPTED_HEADER_MAGIC);
		}
		file->store_buffer(hash, 16);
		file->store_64(size);
		file->store_buffer(iv.ptr(), 16);

		if (len > 0) {
			uint8_t iv_block[16];
			memcpy(iv_block, iv.ptr(), 16);
			ctx.cfb_encrypt(len, iv_block, compressed.ptr(), compressed.ptrw());
			file->store_buffer(compressed.ptr(), len);
		}
		data.clear();
	}

	file.unref();
}

void FileAccessEncrypted::close() {
	_close();
}

bool FileAccessEncrypted::is_open() const {
	return file.is_valid();
}

String FileAccessEncrypted::get_path() const {
	if (file.is_valid()) {
		return file->get_path();
	}
	return "";
}

String FileAccessEncrypted::get_path_absolute() const {
	if (file.is_valid()) {
		return file->get_path_absolute();
	}
	return "";
}

void FileAccessEncrypted::seek(uint64_t p_position) {
	if (p_position > (uint64_t)data.size()) {
		p_position = data.size();
	}
	pos = p_position;
	eofed = false;
}

void FileAccessEncrypted::seek_end(int64_t p_position) {
	seek(data.size() + p_position);
}

uint64_t FileAccessEncrypted::get_position() const {
	return pos;
}

uint64_t FileAccessEncrypted::get_length() const {
	return data.size();
}

bool FileAccessEncrypted::eof_reached() const {
	return eofed;
}

uint64_t FileAccessEncrypted::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V_MSG(writing, -1, "File has not been opened in read mode.");
	if (!p_length) {
		return 0;
	}
	ERR_FAIL_NULL_V(p_dst, -1);

	const uint64_t size = data.size();
	const uint64_t available = pos < size ? size - pos : 0;
	const uint64_t to_copy = MIN(p_length, available);
	if (to_copy > 0) {
		memcpy(p_dst, data.ptr() + pos, to_copy);
		pos += to_copy;
	}
	if (to_copy < p_length) {
		eofed = true;
	}
	return to_copy;
}

Error FileAccessEncrypted::get_error() const {
	return eofed ? ERR_FILE_EOF : OK;
}

bool FileAccessEncrypted::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_COND_V_MSG(!writing, false, "File has not been opened in write mode.");
	if (!p_length) {
		return true;
	}
	ERR_FAIL_NULL_V(p_src, false);
	ERR_FAIL_COND_V(p_length > UINT64_MAX - pos || pos + p_length > (uint64_t)INT64_MAX, false);

	if (pos + p_length >= (uint64_t)data.size()) {
		ERR_FAIL_COND_V(data.resize(pos + p_length) != OK, false);
	}

	memcpy(data.ptrw() + pos, p_src, p_length);
	pos += p_length;
	return true;
}

void FileAccessEncrypted::flush() {
	ERR_FAIL_COND_MSG(!writing, "File has not been opened in write mode.");
	// The content is written at close.
}

bool FileAccessEncrypted::file_exists(const String &p_name) {
	Ref<FileAccess> fa = FileAccess::open(p_name, FileAccess::READ);
	return fa.is_valid();
}

uint64_t FileAccessEncrypted::_get_modified_time(const String &p_file) {
	if (file.is_valid()) {
		return FileAccess::get_modified_time(p_file);
	}
	return 0;
}

uint64_t FileAccessEncrypted::_get_access_time(const String &p_file) {
	if (file.is_valid()) {
		return FileAccess::get_access_time(p_file);
	}
	return 0;
}

int64_t FileAccessEncrypted::_get_size(const String &p_file) {
	if (file.is_valid()) {
		return FileAccess::get_size(p_file);
	}
	return -1;
}

uint32_t FileAccessEncrypted::_get_unix_permissions(const String &p_file) {
	if (file.is_valid()) {
		return file->_get_unix_permissions(p_file);
	}
	return 0;
}

Error FileAccessEncrypted::_set_unix_permissions(const String &p_file, uint32_t p_permissions) {
	if (file.is_valid()) {
		return file->_set_unix_permissions(p_file, p_permissions);
	}
	return FAILED;
}

bool FileAccessEncrypted::_get_hidden_attribute(const String &p_file) {
	if (file.is_valid()) {
		return file->_get_hidden_attribute(p_file);
	}
	return false;
}

Error FileAccessEncrypted::_set_hidden_attribute(const String &p_file, bool p_hidden) {
	if (file.is_valid()) {
		return file->_set_hidden_attribute(p_file, p_hidden);
	}
	return FAILED;
}

bool FileAccessEncrypted::_get_read_only_attribute(const String &p_file) {
	if (file.is_valid()) {
		return file->_get_read_only_attribute(p_file);
	}
	return false;
}

Error FileAccessEncrypted::_set_read_only_attribute(const String &p_file, bool p_ro) {
	if (file.is_valid()) {
		return file->_set_read_only_attribute(p_file, p_ro);
	}
	return FAILED;
}

FileAccessEncrypted::~FileAccessEncrypted() {
	_close();
}
