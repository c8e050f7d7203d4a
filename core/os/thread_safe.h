#pragma once

// Whether the calling thread may touch scene nodes. Start-up sets it for the
// main thread, the worker pool for its workers; scene code checks it before
// touching nodes from other threads.
bool is_current_thread_safe_for_nodes();
void set_current_thread_safe_for_nodes(bool p_safe);
