#pragma once

// Script-facing AES in ECB or CBC mode over whole 16-byte blocks; callers pad.

#include "core/crypto/crypto_core.h"
#include "core/object/ref_counted.h"
#include "core/templates/vector.h"

class AESContext : public RefCounted {
	ZVCLASS(AESContext, RefCounted);

public:
	enum Mode : int32_t {
		MODE_ECB_ENCRYPT = 0,
		MODE_ECB_DECRYPT = 1,
		MODE_CBC_ENCRYPT = 2,
		MODE_CBC_DECRYPT = 3,
		MODE_MAX = 4,
	};

private:
	Mode mode = MODE_MAX;
	CryptoCore::AESCipher ctx;
	// The CBC chaining state; empty in the ECB modes.
	Vector<uint8_t> iv;

protected:
	static void _bind_methods();

public:
	Error start(Mode p_mode, const Vector<uint8_t> &p_key, const Vector<uint8_t> &p_iv = Vector<uint8_t>());
	Vector<uint8_t> update(const Vector<uint8_t> &p_src);
	Vector<uint8_t> get_iv_state();
	void finish();

	AESContext() {}
};
