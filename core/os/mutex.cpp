#include "core/os/mutex.h"

#include "core/error/error_macros.h"

// The error reporter owns the one process-wide recursive lock; the print-handler
// list shares it so that handlers of both kinds never run at the same time.
void lock_handler_lists() {
	_global_lock();
}

void unlock_handler_lists() {
	_global_unlock();
}
