#include "modules/mbedtls/mbedtls_threading.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/os/mutex.h"

// mbedTLS's bad-input code for threading calls.
static constexpr int THREADING_BAD_INPUT = -0x001C;

void zalvo_mbedtls_mutex_init(ZalvoMbedTLSMutexSlot *p_mutex) {
	ERR_FAIL_NULL(p_mutex);
	p_mutex->mutex = memnew(Mutex);
}

void zalvo_mbedtls_mutex_free(ZalvoMbedTLSMutexSlot *p_mutex) {
	ERR_FAIL_NULL(p_mutex);
	ERR_FAIL_NULL(p_mutex->mutex);
	memdelete((Mutex *)p_mutex->mutex);
	p_mutex->mutex = nullptr;
}

int zalvo_mbedtls_mutex_lock(ZalvoMbedTLSMutexSlot *p_mutex) {
	ERR_FAIL_NULL_V(p_mutex, THREADING_BAD_INPUT);
	ERR_FAIL_NULL_V(p_mutex->mutex, THREADING_BAD_INPUT);
	((Mutex *)p_mutex->mutex)->lock();
	return 0;
}

int zalvo_mbedtls_mutex_unlock(ZalvoMbedTLSMutexSlot *p_mutex) {
	ERR_FAIL_NULL_V(p_mutex, THREADING_BAD_INPUT);
	ERR_FAIL_NULL_V(p_mutex->mutex, THREADING_BAD_INPUT);
	((Mutex *)p_mutex->mutex)->unlock();
	return 0;
}

bool zalvo_mbedtls_threading_install() {
#ifdef MBEDTLS_THREADING_ALT
	mbedtls_threading_set_alt(zalvo_mbedtls_mutex_init, zalvo_mbedtls_mutex_free, zalvo_mbedtls_mutex_lock, zalvo_mbedtls_mutex_unlock);
	return true;
#else
	return false;
#endif
}

void zalvo_mbedtls_threading_remove() {
#ifdef MBEDTLS_THREADING_ALT
	mbedtls_threading_free_alt();
#endif
}
