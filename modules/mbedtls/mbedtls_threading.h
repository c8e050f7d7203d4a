#pragma once

// mbedTLS mutex hooks over the engine's mutex. They are installed when the
// library is built for alternative threading; otherwise the library's own
// POSIX mutexes already protect its shared state.

#include <mbedtls/threading.h>

#ifdef MBEDTLS_THREADING_ALT
typedef mbedtls_threading_mutex_t ZalvoMbedTLSMutexSlot;
#else
// The shape an alternative-threading build gives the library's mutex object.
struct ZalvoMbedTLSMutexSlot {
	void *mutex = nullptr;
};
#endif

void zalvo_mbedtls_mutex_init(ZalvoMbedTLSMutexSlot *p_mutex);
void zalvo_mbedtls_mutex_free(ZalvoMbedTLSMutexSlot *p_mutex);
int zalvo_mbedtls_mutex_lock(ZalvoMbedTLSMutexSlot *p_mutex);
int zalvo_mbedtls_mutex_unlock(ZalvoMbedTLSMutexSlot *p_mutex);

// True when the hooks were handed to the library.
bool zalvo_mbedtls_threading_install();
void zalvo_mbedtls_threading_remove();
