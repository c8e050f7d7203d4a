#pragma once

// Registers the server classes and singletons with the class registry at start-up,
// and undoes it at shut-down.
void register_server_types();
void unregister_server_types();
// Publishes the server singletons to scripts once every server exists.
void register_server_singletons();
