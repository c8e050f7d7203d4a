#include "main/main.h"
#include "platform/linux/os_linux.h"

#include <cstdio>

int main(int argc, char **argv) {
	OS_Linux os;
	int exit_code = 0;
	if (Main::handle_early_options(argc, argv, exit_code)) {
		return exit_code;
	}
	// The set-up phases, the main loop and shut-down are not part of this build yet.
	fprintf(stderr, "ERROR: Running a project is not supported by this build yet; use --help or --version.\n");
	return 1;
}
