#include "core/io/file_access.h"
#include "core/os/thread.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "platform/linux/os_linux.h"
#include "platform/linux/terminal_logger_linux.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class OSLinuxServices : public testing::Test {
protected:
	OS_Linux os;
	fs::path dir;

	void SetUp() override {
		os.initialize();
		char tmpl[] = "/tmp/zalvo_os_test_XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		dir = tmpl;
	}

	void TearDown() override {
		os.shutdown_core();
		Thread::_set_platform_functions(Thread::PlatformFunctions());
		std::error_code ec;
		fs::remove_all(dir, ec);
	}

	String path_of(const std::string &p_name) const { return String::utf8((dir / p_name).c_str()); }
};

Vector<String> args_of(std::initializer_list<const char *> p_args) {
	Vector<String> args;
	for (const char *a : p_args) {
		args.push_back(a);
	}
	return args;
}

// Puts the descriptor in place of a standard stream for one test.
class StreamSwap {
	int target;
	int saved;

public:
	StreamSwap(int p_target, int p_replacement) :
			target(p_target), saved(dup(p_target)) { dup2(p_replacement, p_target); }
	~StreamSwap() {
		dup2(saved, target);
		close(saved);
	}
};

std::string read_all(int p_fd) {
	std::string out;
	char buf[4096];
	ssize_t got;
	while ((got = read(p_fd, buf, sizeof(buf))) > 0) {
		out.append(buf, (size_t)got);
	}
	return out;
}

} // namespace

TEST_F(OSLinuxServices, ExecuteHandsEachArgumentOverWhole) {
	String out;
	int code = -1;
	ASSERT_EQ(os.execute("/bin/sh", args_of({ "-c", "for a in \"$@\"; do echo \"[$a]\"; done", "sh", "a b", "q\"uote", "" }), &out, &code), OK);
	EXPECT_EQ(out, "[a b]\n[q\"uote]\n[]\n");
	EXPECT_EQ(code, 0);

	// The last line arrives even without a line feed; error output interleaves in order.
	out = String();
	ASSERT_EQ(os.execute("/bin/sh", args_of({ "-c", "echo one; echo two >&2; printf three" }), &out, &code, true), OK);
	EXPECT_EQ(out, "one\ntwo\nthree");

	// Collecting output, the child reads no input and its unread error output goes nowhere.
	int err_pipe[2];
	ASSERT_EQ(pipe(err_pipe), 0);
	out = String();
	{
		StreamSwap err(STDERR_FILENO, err_pipe[1]);
		ASSERT_EQ(os.execute("/bin/sh", args_of({ "-c", "echo lost >&2; cat; echo done" }), &out, &code), OK);
	}
	close(err_pipe[1]);
	EXPECT_EQ(read_all(err_pipe[0]), "");
	close(err_pipe[0]);
	EXPECT_EQ(out, "done\n");

	// A child ended by a signal reports 128 plus the signal.
	ASSERT_EQ(os.execute("/bin/sh", args_of({ "-c", "kill -9 $$" }), nullptr, &code), OK);
	EXPECT_EQ(code, 128 + 9);
}

TEST_F(OSLinuxServices, ExecuteLongOutputThroughTheMutex) {
	// More than one read's worth, with lines cut across reads.
	String out;
	Mutex mutex;
	ASSERT_EQ(os.execute("/bin/sh", args_of({ "-c", "i=0; while [ $i -lt 2000 ]; do echo line$i; i=$((i+1)); done" }), &out, nullptr, false, &mutex), OK);
	const Vector<String> lines = out.split("\n", false);
	ASSERT_EQ(lines.size(), 2000);
	EXPECT_EQ(lines[0], "line0");
	EXPECT_EQ(lines[1999], "line1999");
}

TEST_F(OSLinuxServices, ProcessTableKeepsExitCodes) {
	EXPECT_TRUE(os.is_process_running(os.get_process_id()));
	EXPECT_EQ(os.get_process_exit_code(os.get_process_id()), -1);

	int pid = 0;
	ASSERT_EQ(os.create_process("/bin/sh", args_of({ "-c", "exit 3" }), &pid), OK);
	for (int i = 0; i < 1000 && os.is_process_running(pid); i++) {
		os.delay_usec(2000);
	}
	EXPECT_EQ(os.get_process_exit_code(pid), 3);
	EXPECT_EQ(os.get_process_exit_code(pid), 3); // Served from the table once seen.
	EXPECT_FALSE(os.is_process_running(pid));

	// Unknown ids are neither running nor have an exit code.
	EXPECT_FALSE(os.is_process_running(pid + 100000));
	EXPECT_EQ(os.get_process_exit_code(pid + 100000), -1);

	// kill ends the child and forgets it.
	ASSERT_EQ(os.create_process("/bin/sleep", args_of({ "30" }), &pid), OK);
	EXPECT_TRUE(os.is_process_running(pid));
	EXPECT_EQ(os.kill(pid), OK);
	EXPECT_FALSE(os.is_process_running(pid));
	EXPECT_EQ(os.get_process_exit_code(pid), -1);
	EXPECT_NE(::kill(pid, 0), 0); // Reaped: not even a zombie is left.
}

TEST_F(OSLinuxServices, ExecuteWithPipeReadsWhatIsWaiting) {
	const Dictionary pipes = os.execute_with_pipe("/bin/sh", args_of({ "-c", "read x; printf \"$x\"; sleep 30" }), false);
	ASSERT_EQ(pipes.size(), 3);
	Ref<FileAccess> stdio = pipes["stdio"];
	const int pid = pipes["pid"];
	ASSERT_TRUE(stdio.is_valid());

	// Non-blocking: nothing written yet reads as nothing, with a read error.
	uint8_t buf[8];
	EXPECT_EQ(stdio->get_buffer(buf, sizeof(buf)), 0u);
	EXPECT_EQ(stdio->get_error(), ERR_FILE_CANT_READ);

	ASSERT_TRUE(stdio->store_string("abc\n"));
	uint64_t got = 0;
	for (int i = 0; i < 1000 && got == 0; i++) {
		os.delay_usec(2000);
		got = stdio->get_buffer(buf, 3);
	}
	EXPECT_EQ(std::string((const char *)buf, got), "abc");
	EXPECT_TRUE(os.is_process_running(pid));
	EXPECT_EQ(os.kill(pid), OK);
}

TEST_F(OSLinuxServices, WritingToAChildThatIsGoneFailsQuietly) {
	const Dictionary pipes = os.execute_with_pipe("/bin/sh", args_of({ "-c", "exit 0" }));
	ASSERT_EQ(pipes.size(), 3);
	Ref<FileAccess> stdio = pipes["stdio"];
	const int pid = pipes["pid"];
	for (int i = 0; i < 1000 && os.is_process_running(pid); i++) {
		os.delay_usec(2000);
	}
	ASSERT_FALSE(os.is_process_running(pid));
	// No reader is left: the write fails instead of ending this process, and reading the
	// closed output finds nothing.
	EXPECT_FALSE(stdio->store_string("anyone there?\n"));
	EXPECT_EQ(stdio->get_error(), ERR_FILE_CANT_WRITE);
	uint8_t buf[4];
	EXPECT_EQ(stdio->get_buffer(buf, sizeof(buf)), 0u);
	EXPECT_EQ(stdio->get_error(), ERR_FILE_CANT_READ);
	EXPECT_EQ(os.get_process_exit_code(pid), 0);
}

TEST_F(OSLinuxServices, ShellOpensThroughTheDesktopsLauncher) {
	// A stand-in launcher on PATH records what it was asked to open.
	fs::create_directories(dir / "bin");
	const fs::path log = dir / "opened.txt";
	std::ofstream(dir / "bin" / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log.string() << "'\n";
	fs::permissions(dir / "bin" / "xdg-open", fs::perms::owner_all);
	fs::create_directories(dir / "my folder");
	std::ofstream(dir / "my folder" / "a b.txt") << "x";

	const char *old_path = getenv("PATH");
	const std::string saved = old_path ? old_path : "";
	// No session bus: the selecting file manager is out of reach, the folder opens instead.
	const char *old_bus = getenv("DBUS_SESSION_BUS_ADDRESS");
	const std::string saved_bus = old_bus ? old_bus : "";
	setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir / "no-bus").string()).c_str(), 1);
	setenv("PATH", (dir / "bin").c_str(), 1);
	EXPECT_EQ(os.shell_open("https://example.com/?q=1"), OK);
	EXPECT_EQ(os.shell_show_in_file_manager(path_of("my folder"), true), OK);
	EXPECT_EQ(os.shell_show_in_file_manager(path_of("my folder/a b.txt"), true), OK);
	setenv("PATH", saved.c_str(), 1);
	if (old_bus) {
		setenv("DBUS_SESSION_BUS_ADDRESS", saved_bus.c_str(), 1);
	} else {
		unsetenv("DBUS_SESSION_BUS_ADDRESS");
	}

	std::string expected = "https://example.com/?q=1\n";
	const std::string folder_uri = "file://" + std::string(OS_Linux::uri_encode_path(path_of("my folder")).utf8().get_data());
	expected += folder_uri + "\n" + folder_uri + "\n";
	std::string text;
	for (int i = 0; i < 1000; i++) {
		std::ifstream in(log);
		text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
		if (text.size() >= expected.size()) {
			break;
		}
		os.delay_usec(2000);
	}
	// The launcher is not awaited, so the three launches may finish in any order.
	auto sorted_lines = [](const std::string &p_text) {
		std::vector<std::string> lines;
		std::istringstream in(p_text);
		for (std::string line; std::getline(in, line);) {
			lines.push_back(line);
		}
		std::sort(lines.begin(), lines.end());
		return lines;
	};
	EXPECT_EQ(sorted_lines(text), sorted_lines(expected));
	EXPECT_NE(folder_uri.find("my%20folder"), std::string::npos);

	// Without any launcher the open fails and says so.
	setenv("PATH", (dir / "nothing").c_str(), 1);
	{
		ErrorCapture capture;
		EXPECT_EQ(os.shell_open("file:///tmp"), ERR_FILE_NOT_FOUND);
		EXPECT_EQ(capture.count(), 1u);
	}
	setenv("PATH", saved.c_str(), 1);
}

TEST_F(OSLinuxServices, CharacterSets) {
	struct Case {
		const char *encoding;
		const char *text;
		std::vector<uint8_t> bytes;
	};
	const Case cases[] = {
		{ "WINDOWS-1252", "abc", { 0x61, 0x62, 0x63, 0x00 } },
		{ "windows-1252", "\xe2\x82\xac", { 0x80, 0x00 } }, // The euro sign.
		{ "Utf-8", "\xc3\xa9", { 0xc3, 0xa9, 0x00 } },
		{ "UTF-16", "A", { 0x41, 0x00, 0x00, 0x00 } }, // Little-endian, no byte-order mark.
		{ "UNICODEFFFE", "A", { 0x00, 0x41, 0x00, 0x00 } },
		{ "SHIFT_JIS", "\xe3\x81\x82", { 0x82, 0xa0, 0x00 } },
		{ "KOI8-R", "\xd0\x96", { 0xf6, 0x00 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.encoding);
		const Vector<uint8_t> bytes = os.string_to_multibyte(c.encoding, String::utf8(c.text));
		EXPECT_EQ(std::vector<uint8_t>(bytes.ptr(), bytes.ptr() + bytes.size()), c.bytes);
		EXPECT_EQ(os.multibyte_to_string(c.encoding, bytes), String::utf8(c.text));
	}

	ErrorCapture capture;
	EXPECT_TRUE(os.string_to_multibyte("NO-SUCH-CHARSET", "abc").is_empty());
	EXPECT_EQ(os.multibyte_to_string("NO-SUCH-CHARSET", Vector<uint8_t>({ 0x61 })), "");
	EXPECT_EQ(os.multibyte_to_string("UTF-8", Vector<uint8_t>()), "");
	EXPECT_EQ(os.multibyte_to_string("UTF-8", Vector<uint8_t>({ 0xff, 0xfe })), ""); // Invalid sequence.
	ASSERT_EQ(capture.count(), 4u);
	EXPECT_EQ(capture.errors[0].message, "Conversion failed: Unknown encoding");
	EXPECT_EQ(capture.errors[2].message.rfind("Conversion failed: ", 0), 0u);
}

TEST_F(OSLinuxServices, StandardStreamKinds) {
	int master = -1;
	int terminal = -1;
	ASSERT_EQ(openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
	int fds[2];
	ASSERT_EQ(pipe(fds), 0);
	const int file = open((dir / "out.txt").c_str(), O_WRONLY | O_CREAT, 0600);
	const int null_device = open("/dev/null", O_WRONLY);
	struct Case {
		const char *what;
		int fd;
		OS::StdHandleType kind;
	};
	const Case cases[] = {
		{ "terminal", terminal, OS::STD_HANDLE_CONSOLE },
		{ "file", file, OS::STD_HANDLE_FILE },
		{ "pipe", fds[1], OS::STD_HANDLE_PIPE },
		{ "device", null_device, OS::STD_HANDLE_UNKNOWN },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		StreamSwap out(STDOUT_FILENO, c.fd);
		StreamSwap err(STDERR_FILENO, c.fd);
		EXPECT_EQ(os.get_stdout_type(), c.kind);
		EXPECT_EQ(os.get_stderr_type(), c.kind);
	}
	for (int fd : { master, terminal, fds[0], fds[1], file, null_device }) {
		close(fd);
	}
}

TEST_F(OSLinuxServices, StandardInputIsReadOnce) {
	int fds[2];
	ASSERT_EQ(pipe(fds), 0);
	ASSERT_EQ(write(fds[1], "hello\r\n\r\n", 9), 9);
	{
		StreamSwap swap(STDIN_FILENO, fds[0]);
		EXPECT_EQ(os.get_stdin_type(), OS::STD_HANDLE_PIPE);
		EXPECT_EQ(os.read_string_from_stdin(1024), "hello");
	}
	ASSERT_EQ(write(fds[1], "12345", 5), 5);
	{
		StreamSwap swap(STDIN_FILENO, fds[0]);
		EXPECT_EQ(os.read_buffer_from_stdin(1024).size(), 5);
	}
	close(fds[0]);
	close(fds[1]);

	// A closed standard input is not read at all.
	const int saved = dup(STDIN_FILENO);
	close(STDIN_FILENO);
	EXPECT_EQ(os.get_stdin_type(), OS::STD_HANDLE_INVALID);
	EXPECT_EQ(os.read_string_from_stdin(16), "");
	dup2(saved, STDIN_FILENO);
	close(saved);
}

TEST_F(OSLinuxServices, LibraryCopiesAndTheExecutablesFolder) {
	const fs::path libm = "/lib/x86_64-linux-gnu/libm.so.6";
	fs::copy_file(libm, dir / "libprobe.so");

	// With temporary files the copy beside the library is what gets loaded, and it goes
	// away with the library.
	String resolved;
	OS::DynamicLibraryOptions options;
	options.generate_temp_files = true;
	options.resolved_path = &resolved;
	void *lib = nullptr;
	ASSERT_EQ(os.open_dynamic_library(path_of("libprobe.so"), lib, &options), OK);
	EXPECT_EQ(resolved, path_of("libprobe.so"));
	EXPECT_TRUE(fs::exists(dir / "~libprobe.so"));
	void *symbol = nullptr;
	EXPECT_EQ(os.get_dynamic_library_symbol_handle(lib, "cos", symbol), OK);
	EXPECT_EQ(os.close_dynamic_library(lib), OK);
	EXPECT_FALSE(fs::exists(dir / "~libprobe.so"));

	// A missing path falls back to the file of that name beside the executable.
	const fs::path beside = fs::path(os.get_executable_path().utf8().get_data()).parent_path() / "libzalvo_os_probe.so";
	fs::copy_file(libm, beside, fs::copy_options::overwrite_existing);
	EXPECT_EQ(os.open_dynamic_library("no/such/folder/libzalvo_os_probe.so", lib), OK);
	EXPECT_EQ(os.close_dynamic_library(lib), OK);
	fs::remove(beside);

	// A file that is no library is refused, and a failed load leaves no copy behind.
	std::ofstream(dir / "notalib.so") << "not a library";
	ErrorCapture capture;
	EXPECT_EQ(os.open_dynamic_library(path_of("notalib.so"), lib, &options), ERR_CANT_OPEN);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message.rfind("Can't open dynamic library: " + std::string(path_of("notalib.so").utf8().get_data()) + ". Error: ", 0), 0u);
	EXPECT_FALSE(fs::exists(dir / "~notalib.so"));
}

TEST_F(OSLinuxServices, LibraryCopiesLeftOpenGoAtShutdown) {
	fs::copy_file("/lib/x86_64-linux-gnu/libm.so.6", dir / "libleft.so");
	OS::DynamicLibraryOptions options;
	options.generate_temp_files = true;
	void *lib = nullptr;
	ASSERT_EQ(os.open_dynamic_library(path_of("libleft.so"), lib, &options), OK);
	EXPECT_TRUE(fs::exists(dir / "~libleft.so"));
	os.shutdown_core();
	EXPECT_FALSE(fs::exists(dir / "~libleft.so"));
	os.initialize();
}

TEST_F(OSLinuxServices, SystemFonts) {
	EXPECT_TRUE(os.has_feature("system_fonts"));
	const Vector<String> families = os.get_system_fonts();
	EXPECT_TRUE(families.has("DejaVu Sans"));
	EXPECT_TRUE(families.has("DejaVu Sans Mono"));

	struct Case {
		const char *family;
		int weight;
		bool italic;
		const char *file;
	};
	const Case cases[] = {
		{ "DejaVu Sans", 400, false, "DejaVuSans.ttf" },
		{ "dejavu sans", 400, false, "DejaVuSans.ttf" },
		{ "DejaVu Sans", 700, false, "DejaVuSans-Bold.ttf" },
		{ "DejaVu Sans", 650, false, "DejaVuSans-Bold.ttf" },
		{ "DejaVu Sans Mono", 400, false, "DejaVuSansMono.ttf" },
		{ "DejaVu Serif", 400, false, "DejaVuSerif.ttf" },
		{ "MONOSPACE", 400, false, "DejaVuSansMono.ttf" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.family);
		EXPECT_TRUE(os.get_system_font_path(c.family, c.weight, 100, c.italic).ends_with(String("/") + c.file));
	}
	// A family that is not installed answers empty, not with a substitute.
	EXPECT_EQ(os.get_system_font_path("Zalvo No Such Font"), "");
	EXPECT_EQ(os.get_system_font_path(""), "");

	const Vector<String> for_text = os.get_system_font_path_for_text("DejaVu Sans", "Hello", "en");
	ASSERT_EQ(for_text.size(), 1);
	EXPECT_TRUE(for_text[0].ends_with("/DejaVuSans.ttf"));
	EXPECT_TRUE(os.get_system_font_path_for_text("DejaVu Sans", "").is_empty());
}

TEST_F(OSLinuxServices, FontWeightsSnapToNamedWeights) {
	struct Case {
		int css;
		int snapped;
	};
	const Case cases[] = { { 100, 100 }, { 400, 400 }, { 449, 400 }, { 450, 500 }, { 700, 700 }, { 925, 950 }, { 950, 950 } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.css);
		EXPECT_EQ(OS_Linux::font_weight_to_fc(c.css), OS_Linux::font_weight_to_fc(c.snapped));
	}
	EXPECT_LT(OS_Linux::font_weight_to_fc(449), OS_Linux::font_weight_to_fc(450));
	EXPECT_EQ(OS_Linux::font_family_for("Sans-Serif"), "sans-serif");
	EXPECT_EQ(OS_Linux::font_family_for("DejaVu Sans"), "DejaVu Sans");
}

TEST_F(OSLinuxServices, UserFoldersFollowXdg) {
	const char *home = getenv("HOME");
	const std::string saved_home = home ? home : "";
	const char *config = getenv("XDG_CONFIG_HOME");
	const std::string saved_config = config ? config : "";

	fs::create_directories(dir / "config");
	std::ofstream(dir / "config" / "user-dirs.dirs") << "# written by the desktop\nXDG_MUSIC_DIR=\"$HOME/Tunes\"\nXDG_DOWNLOAD_DIR=\"/srv/dl\"\n";
	setenv("HOME", dir.c_str(), 1);
	setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);

	EXPECT_EQ(os.get_system_dir(OS::SYSTEM_DIR_MUSIC), path_of("Tunes"));
	EXPECT_EQ(os.get_system_dir(OS::SYSTEM_DIR_RINGTONES), path_of("Tunes"));
	EXPECT_EQ(os.get_system_dir(OS::SYSTEM_DIR_DOWNLOADS), "/srv/dl");
	EXPECT_EQ(os.get_system_dir(OS::SYSTEM_DIR_DESKTOP), path_of("Desktop"));
	EXPECT_EQ(os.get_system_dir(OS::SYSTEM_DIR_DCIM), path_of("Pictures"));
	EXPECT_EQ(os.get_system_dir(OS::SYSTEM_DIR_MOVIES), path_of("Videos"));

	setenv("HOME", saved_home.c_str(), 1);
	if (config) {
		setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
	} else {
		unsetenv("XDG_CONFIG_HOME");
	}

	EXPECT_FALSE(os.get_temp_dir().ends_with("/"));
	EXPECT_TRUE(os.get_temp_dir().begins_with("/"));
}

TEST_F(OSLinuxServices, MoveToTrashKeepsWhereItCameFrom) {
	const char *data = getenv("XDG_DATA_HOME");
	const std::string saved = data ? data : "";
	setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
	fs::create_directories(dir / "data");

	std::ofstream(dir / "a file.txt") << "x";
	std::ofstream(dir / "other" ) << "y";
	fs::create_directories(dir / "sub");
	std::ofstream(dir / "sub" / "a file.txt") << "z";

	EXPECT_EQ(os.move_to_trash(path_of("a file.txt")), OK);
	EXPECT_EQ(os.move_to_trash(path_of("sub/a file.txt")), OK); // Same name: a second slot.
	EXPECT_FALSE(fs::exists(dir / "a file.txt"));
	EXPECT_TRUE(fs::exists(dir / "data/Trash/files/a file.txt"));
	EXPECT_TRUE(fs::exists(dir / "data/Trash/files/a file.2.txt"));
	std::ifstream info(dir / "data/Trash/info/a file.txt.trashinfo");
	std::string line;
	std::getline(info, line);
	EXPECT_EQ(line, "[Trash Info]");
	std::getline(info, line);
	EXPECT_EQ(line, "Path=" + std::string(path_of("a%20file.txt").utf8().get_data()));

	ErrorCapture capture;
	EXPECT_EQ(os.move_to_trash(path_of("missing")), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(os.move_to_trash("relative/path"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.count(), 2u);

	if (data) {
		setenv("XDG_DATA_HOME", saved.c_str(), 1);
	} else {
		unsetenv("XDG_DATA_HOME");
	}
}

TEST_F(OSLinuxServices, PackSectionInsideAnExecutable) {
	std::ofstream(dir / "pack.bin") << "PACKDATA";
	fs::copy_file("/bin/true", dir / "game");
	String out;
	int code = -1;
	ASSERT_EQ(os.execute("objcopy", args_of({ "--add-section", ("pck=" + (dir / "pack.bin").string()).c_str(), (dir / "game").c_str() }), &out, &code, true), OK);
	ASSERT_EQ(code, 0) << out.utf8().get_data();

	const uint64_t offset = OS_Linux::elf_section_offset(path_of("game"), "pck");
	ASSERT_GT(offset, 0u);
	std::ifstream game(dir / "game", std::ios::binary);
	game.seekg((std::streamoff)offset);
	char magic[8];
	game.read(magic, 8);
	EXPECT_EQ(std::string(magic, 8), "PACKDATA");

	EXPECT_EQ(OS_Linux::elf_section_offset("/bin/true", "pck"), 0u);
	EXPECT_EQ(OS_Linux::elf_section_offset(path_of("pack.bin"), "pck"), 0u);
	EXPECT_EQ(OS_Linux::elf_section_offset(path_of("missing"), "pck"), 0u);
	EXPECT_EQ(os.embedded_pack_offset(), 0u);
}

TEST_F(OSLinuxServices, SystemFacts) {
	EXPECT_FALSE(os.get_processor_name().is_empty());
	EXPECT_FALSE(os.get_model_name().is_empty());
	EXPECT_TRUE(os.get_version_alias().contains("(kernel "));
	EXPECT_FALSE(os.is_crash_handler_off());
	os.turn_off_crash_handler();
	EXPECT_TRUE(os.is_crash_handler_off());
	EXPECT_FALSE(os.has_feature("windows"));
	// No rendering server, no adapter to describe; an adapter the loader does not know
	// has no driver facts either.
	EXPECT_TRUE(os.get_video_adapter_driver_info().is_empty());
	EXPECT_TRUE(os.driver_info_for_adapter("Zalvo No Such Adapter").is_empty());
}

TEST_F(OSLinuxServices, IntegratedGpuPreferenceFromDriPrime) {
	const char *prime = getenv("DRI_PRIME");
	const std::string saved = prime ? prime : "";
	unsetenv("DRI_PRIME");
	EXPECT_FALSE(os.prefers_integrated_gpu());
	setenv("DRI_PRIME", "0", 1);
	EXPECT_TRUE(os.prefers_integrated_gpu());
	setenv("DRI_PRIME", "1", 1);
	EXPECT_FALSE(os.prefers_integrated_gpu());
	if (prime) {
		setenv("DRI_PRIME", saved.c_str(), 1);
	} else {
		unsetenv("DRI_PRIME");
	}
}

TEST(TerminalLogger, ErrorReportsAreColouredOnTerminals) {
	OS_Linux os;
	int master = -1;
	int slave = -1;
	ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
	int err_pipe[2];
	ASSERT_EQ(pipe(err_pipe), 0);
	{
		StreamSwap out(STDOUT_FILENO, slave);
		StreamSwap err(STDERR_FILENO, err_pipe[1]);
		TerminalLogger logger;
		logger.log_error("func", "file.cpp", 12, "cond", "", false, ERR_HANDLER_WARNING);
		logger.log_error("func", "file.cpp", 13, "cond", "why", false, ERR_HANDLER_ERROR);
	}
	close(err_pipe[1]);
	close(slave);
	close(master);
	const std::string text = read_all(err_pipe[0]);
	close(err_pipe[0]);
	EXPECT_EQ(text,
			"\x1b[1;33mWARNING:\x1b[0;33m cond\n\x1b[0;90m     at: func (file.cpp:12)\n\x1b[0m"
			"\x1b[1;31mERROR:\x1b[0;31m why\n\x1b[0;90m   at: (file.cpp:13)\n\x1b[0m");
}

TEST(TerminalLogger, PlainWhenNotATerminalAndLongMessagesWhole) {
	OS_Linux os;
	int err_pipe[2];
	ASSERT_EQ(pipe(err_pipe), 0);
	// A pipe holds 64 KiB, enough for every message here.
	const std::string long_text(5000, 'x');
	const int out_file = open("/dev/null", O_WRONLY);
	{
		StreamSwap out(STDOUT_FILENO, out_file);
		StreamSwap err(STDERR_FILENO, err_pipe[1]);
		TerminalLogger logger;
		logger.log_error("func", "file.cpp", 7, "cond", "", false, ERR_HANDLER_ERROR);
		logger.logf_error("%s|", std::string(1023, 'a').c_str());
		logger.logf_error("%s|", long_text.c_str());
	}
	close(out_file);
	close(err_pipe[1]);
	const std::string text = read_all(err_pipe[0]);
	close(err_pipe[0]);
	EXPECT_EQ(text, "ERROR: cond\n   at: func (file.cpp:7)\n" + std::string(1023, 'a') + "|" + long_text + "|");
}

TEST(OSLinuxDeathTest, InterruptWithoutADebuggerEndsTheProcess) {
	EXPECT_EXIT(
			{
				OS_Linux os;
				os.start_debug_support();
				raise(SIGINT);
				_exit(0);
			},
			testing::KilledBySignal(SIGINT), "");
}
