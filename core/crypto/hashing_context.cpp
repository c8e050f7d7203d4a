#include "core/crypto/hashing_context.h"

#include "core/crypto/crypto_core.h"
#include "core/object/class_db.h"

void HashingContext::_create_ctx(HashType p_type) {
	type = p_type;
	switch (p_type) {
		case HASH_MD5:
			ctx = memnew(CryptoCore::MD5Stream);
			break;
		case HASH_SHA1:
			ctx = memnew(CryptoCore::SHA1Stream);
			break;
		case HASH_SHA256:
			ctx = memnew(CryptoCore::SHA256Stream);
			break;
		default:
			ctx = nullptr;
	}
}

void HashingContext::_delete_ctx() {
	if (ctx == nullptr) {
		return;
	}
	switch (type) {
		case HASH_MD5:
			memdelete((CryptoCore::MD5Stream *)ctx);
			break;
		case HASH_SHA1:
			memdelete((CryptoCore::SHA1Stream *)ctx);
			break;
		case HASH_SHA256:
			memdelete((CryptoCore::SHA256Stream *)ctx);
			break;
	}
	ctx = nullptr;
}

Error HashingContext::start(HashType p_type) {
	ERR_FAIL_COND_V(ctx != nullptr, ERR_ALREADY_IN_USE);
	_create_ctx(p_type);
	ERR_FAIL_NULL_V(ctx, ERR_UNAVAILABLE);
	switch (type) {
		case HASH_MD5:
			return ((CryptoCore::MD5Stream *)ctx)->start();
		case HASH_SHA1:
			return ((CryptoCore::SHA1Stream *)ctx)->start();
		case HASH_SHA256:
			return ((CryptoCore::SHA256Stream *)ctx)->start();
	}
	return ERR_UNAVAILABLE;
}

Error HashingContext::update(const Vector<uint8_t> &p_chunk) {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	size_t len = p_chunk.size();
	ERR_FAIL_COND_V(len == 0, FAILED);
	const uint8_t *r = p_chunk.ptr();
	switch (type) {
		case HASH_MD5:
			return ((CryptoCore::MD5Stream *)ctx)->update(r, len);
		case HASH_SHA1:
			return ((CryptoCore::SHA1Stream *)ctx)->update(r, len);
		case HASH_SHA256:
			return ((CryptoCore::SHA256Stream *)ctx)->update(r, len);
	}
	return ERR_UNAVAILABLE;
}

Vector<uint8_t> HashingContext::finish() {
	ERR_FAIL_NULL_V(ctx, PackedByteArray());
	Vector<uint8_t> out;
	Error err = FAILED;
	switch (type) {
		case HASH_MD5:
			out.resize(16);
			err = ((CryptoCore::MD5Stream *)ctx)->finish(out.ptrw());
			break;
		case HASH_SHA1:
			out.resize(20);
			err = ((CryptoCore::SHA1Stream *)ctx)->finish(out.ptrw());
			break;
		case HASH_SHA256:
			out.resize(32);
			err = ((CryptoCore::SHA256Stream *)ctx)->finish(out.ptrw());
			break;
	}
	// Freed whatever happened, so the context can start again.
	_delete_ctx();
	ERR_FAIL_COND_V(err != OK, PackedByteArray());
	return out;
}

void HashingContext::_bind_methods() {
	ClassDB::bind_method(D_METHOD("start", "type"), &HashingContext::start);
	ClassDB::bind_method(D_METHOD("update", "chunk"), &HashingContext::update);
	ClassDB::bind_method(D_METHOD("finish"), &HashingContext::finish);

	const StringName cls = get_class_static();
	const StringName hash_type = "HashingContext::HashType";
	ClassDB::bind_integer_constant(cls, hash_type, "HASH_MD5", HASH_MD5);
	ClassDB::bind_integer_constant(cls, hash_type, "HASH_SHA1", HASH_SHA1);
	ClassDB::bind_integer_constant(cls, hash_type, "HASH_SHA256", HASH_SHA256);
}

HashingContext::~HashingContext() {
	_delete_ctx();
}
