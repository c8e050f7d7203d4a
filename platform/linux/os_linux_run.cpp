#include "platform/linux/os_linux.h"

#include "core/os/main_loop.h"
#include "main/main.h"
#include "servers/display/display_server.h"

void OS_Linux::run() {
	if (!main_loop) {
		return;
	}
	main_loop->initialize();
	while (true) {
		if (DisplayServer *display = DisplayServer::get_singleton()) {
			display->process_events();
		}
		if (Main::iteration()) {
			break;
		}
	}
	main_loop->finalize();
}
