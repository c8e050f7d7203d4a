#include "main/main.h"
#include "platform/linux/os_linux.h"

#include <clocale>

int main(int argc, char **argv) {
	OS_Linux os;
	setlocale(LC_CTYPE, "");

	bool tests_need_run = false;
	if (Main::test_entrypoint(argc, argv, tests_need_run)) {
		return 1;
	}

	const Error err = Main::setup(argv[0], argc - 1, &argv[1]);
	if (err != OK) {
		return err == ERR_HELP ? 0 : 1;
	}

	if (Main::start() == 0) {
		os.run();
	} else {
		os.store_exit_code(1);
	}
	Main::cleanup();

	return os.read_exit_code();
}
