#include "core/crypto/aes_context.h"

#include "core/object/class_db.h"

Error AESContext::start(Mode p_mode, const Vector<uint8_t> &p_key, const Vector<uint8_t> &p_iv) {
	ERR_FAIL_COND_V_MSG(mode != MODE_MAX, ERR_ALREADY_IN_USE, "AESContext already started. Call 'finish' before starting a new one.");
	ERR_FAIL_COND_V_MSG(p_mode < 0 || p_mode >= MODE_MAX, ERR_INVALID_PARAMETER, "Invalid mode requested.");
	// 192-bit keys stay refused although the cipher takes them.
	const int64_t key_bits = (int64_t)p_key.size() * 8;
	ERR_FAIL_COND_V_MSG(key_bits != 128 && key_bits != 256, ERR_INVALID_PARAMETER, "AES key must be either 16 or 32 bytes");
	if (p_mode == MODE_CBC_ENCRYPT || p_mode == MODE_CBC_DECRYPT) {
		ERR_FAIL_COND_V_MSG(p_iv.size() != 16, ERR_INVALID_PARAMETER, "The initialization vector (IV) must be exactly 16 bytes.");
		iv = p_iv;
		iv.resize(16); // Own copy, never shared with the caller's array.
	}
	Error err;
	if (p_mode == MODE_ECB_DECRYPT || p_mode == MODE_CBC_DECRYPT) {
		err = ctx.set_decryption_key(p_key.ptr(), (int)key_bits);
	} else {
		err = ctx.set_encryption_key(p_key.ptr(), (int)key_bits);
	}
	if (err != OK) {
		iv.clear();
		return err;
	}
	mode = p_mode;
	return OK;
}

Vector<uint8_t> AESContext::update(const Vector<uint8_t> &p_src) {
	ERR_FAIL_COND_V_MSG(mode < 0 || mode >= MODE_MAX, PackedByteArray(), "AESContext not started. Call 'start' before calling 'update'.");
	const int64_t len = p_src.size();
	ERR_FAIL_COND_V_MSG(len % 16, PackedByteArray(), "The number of bytes to be encrypted must be multiple of 16. Add padding if needed");
	if (len == 0) {
		return PackedByteArray();
	}

	Vector<uint8_t> out;
	out.resize(len);
	const uint8_t *src_ptr = p_src.ptr();
	uint8_t *out_ptr = out.ptrw();
	Error err = OK;
	switch (mode) {
		case MODE_ECB_ENCRYPT:
			for (int64_t i = 0; i < len && err == OK; i += 16) {
				err = ctx.ecb_encrypt(&src_ptr[i], &out_ptr[i]);
			}
			break;
		case MODE_ECB_DECRYPT:
			for (int64_t i = 0; i < len && err == OK; i += 16) {
				err = ctx.ecb_decrypt(&src_ptr[i], &out_ptr[i]);
			}
			break;
		case MODE_CBC_ENCRYPT:
			err = ctx.cbc_encrypt(len, iv.ptrw(), src_ptr, out_ptr);
			break;
		case MODE_CBC_DECRYPT:
			err = ctx.cbc_decrypt(len, iv.ptrw(), src_ptr, out_ptr);
			break;
		default:
			break;
	}
	ERR_FAIL_COND_V(err != OK, PackedByteArray());
	return out;
}

Vector<uint8_t> AESContext::get_iv_state() {
	ERR_FAIL_COND_V_MSG(mode != MODE_CBC_ENCRYPT && mode != MODE_CBC_DECRYPT, PackedByteArray(), "Calling 'get_iv_state' only makes sense when the context is started in CBC mode.");
	Vector<uint8_t> out;
	out.resize(iv.size());
	if (iv.size() > 0) {
		memcpy(out.ptrw(), iv.ptr(), iv.size());
	}
	return out;
}

void AESContext::finish() {
	mode = MODE_MAX;
	iv.clear();
}

void AESContext::_bind_methods() {
	ClassDB::bind_method(D_METHOD("start", "mode", "key", "iv"), &AESContext::start, DEFVAL(PackedByteArray()));
	ClassDB::bind_method(D_METHOD("update", "src"), &AESContext::update);
	ClassDB::bind_method(D_METHOD("get_iv_state"), &AESContext::get_iv_state);
	ClassDB::bind_method(D_METHOD("finish"), &AESContext::finish);

	const StringName cls = get_class_static();
	const StringName mode_enum = "AESContext::Mode";
	ClassDB::bind_integer_constant(cls, mode_enum, "MODE_ECB_ENCRYPT", MODE_ECB_ENCRYPT);
	ClassDB::bind_integer_constant(cls, mode_enum, "MODE_ECB_DECRYPT", MODE_ECB_DECRYPT);
	ClassDB::bind_integer_constant(cls, mode_enum, "MODE_CBC_ENCRYPT", MODE_CBC_ENCRYPT);
	ClassDB::bind_integer_constant(cls, mode_enum, "MODE_CBC_DECRYPT", MODE_CBC_DECRYPT);
	ClassDB::bind_integer_constant(cls, mode_enum, "MODE_MAX", MODE_MAX);
}
