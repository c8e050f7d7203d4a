#pragma once

// Script-facing incremental digests over the crypto core's hash streams.

#include "core/object/ref_counted.h"
#include "core/templates/vector.h"

class HashingContext : public RefCounted {
	ZVCLASS(HashingContext, RefCounted);

public:
	enum HashType : int32_t {
		HASH_MD5 = 0,
		HASH_SHA1 = 1,
		HASH_SHA256 = 2,
	};

private:
	// One of the core's MD5, SHA-1 or SHA-256 streams, per `type`; null while idle.
	void *ctx = nullptr;
	HashType type = HASH_MD5;

	void _create_ctx(HashType p_type);
	void _delete_ctx();

protected:
	static void _bind_methods();

public:
	Error start(HashType p_type);
	Error update(const Vector<uint8_t> &p_chunk);
	Vector<uint8_t> finish();

	HashingContext() {}
	~HashingContext();
};
