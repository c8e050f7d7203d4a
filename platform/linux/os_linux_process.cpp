#include "platform/linux/os_linux.h"

#include "drivers/unix/file_access_unix_pipe.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"

#include "core/os/memory.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

// Started programs: run and wait, run in the background, run with pipes on all three
// standard streams, and the table of children whose state can be asked by process id.

namespace {

// The program followed by its arguments, null-terminated, for posix_spawn. Keeps the
// UTF-8 copies alive as long as the pointers are used.
class SpawnArgs {
	Vector<CharString> storage;
	Vector<char *> pointers;

public:
	SpawnArgs(const String &p_path, const Vector<String> &p_arguments) {
		storage.push_back(p_path.utf8());
		for (const String &arg : p_arguments) {
			storage.push_back(arg.utf8());
		}
		for (int i = 0; i < storage.size(); i++) {
			pointers.push_back(const_cast<char *>(storage[i].get_data()));
		}
		pointers.push_back(nullptr);
	}

	char *const *argv() { return pointers.ptrw(); }
};

// Spawn attributes shared by every child: the default signal dispositions, so a child
// does not inherit handlers or ignored signals of the engine.
class SpawnAttributes {
	posix_spawnattr_t attr;

public:
	SpawnAttributes() {
		posix_spawnattr_init(&attr);
		sigset_t all;
		sigfillset(&all);
		posix_spawnattr_setsigdefault(&attr, &all);
		sigset_t none;
		sigemptyset(&none);
		posix_spawnattr_setsigmask(&attr, &none);
		posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
	}
	~SpawnAttributes() { posix_spawnattr_destroy(&attr); }

	const posix_spawnattr_t *get() const { return &attr; }
};

} // namespace

// An absolute program path is simplified; a bare name is looked up on PATH at spawn.
static String _program_path(const String &p_path) {
	return p_path.is_absolute_path() ? p_path.simplify_path() : p_path;
}

// A text with a blank or a shell-special character, quoted; used for the command line
// shown in reports.
static String _quote_for_report(const String &p_text) {
	static const char *SPECIAL = " !&'()+,;=[]^`{}~";
	for (int i = 0; i < p_text.length(); i++) {
		const char32_t c = p_text[i];
		if (c < 128 && strchr(SPECIAL, (char)c)) {
			return "\"" + p_text + "\"";
		}
	}
	return p_text;
}

static String _command_line(const String &p_path, const Vector<String> &p_arguments) {
	String line = _quote_for_report(p_path);
	for (const String &arg : p_arguments) {
		line += " " + _quote_for_report(arg);
	}
	return line;
}

int OS_Linux::exit_code_from_status(int p_status) {
	if (WIFEXITED(p_status)) {
		return WEXITSTATUS(p_status);
	}
	if (WIFSIGNALED(p_status)) {
		return 128 + WTERMSIG(p_status);
	}
	return -1;
}

void OS_Linux::_register_process(pid_t p_pid) {
	MutexLock lock(process_map_mutex);
	if (!process_map) {
		process_map = memnew((HashMap<int64_t, ProcessInfo>));
	}
	ProcessInfo info;
	info.pid = p_pid;
	process_map->insert(p_pid, info);
}

// Appends the bytes up to and including the last line feed as text, under the caller's
// mutex when it gave one; a line feed never sits inside a UTF-8 sequence, so no character
// is split.
static void _append_pipe_text(Vector<uint8_t> &r_bytes, int p_end, String *r_pipe, Mutex *p_pipe_mutex) {
	if (p_end <= 0) {
		return;
	}
	String text;
	text.append_utf8((const char *)r_bytes.ptr(), p_end);
	if (p_pipe_mutex) {
		p_pipe_mutex->lock();
	}
	*r_pipe += text;
	if (p_pipe_mutex) {
		p_pipe_mutex->unlock();
	}
	const int left = r_bytes.size() - p_end;
	if (left > 0) {
		memmove(r_bytes.ptrw(), r_bytes.ptr() + p_end, (size_t)left);
	}
	r_bytes.resize(left);
}

Error OS_Linux::execute(const String &p_path, const Vector<String> &p_arguments, String *r_pipe, int *r_exitcode, bool p_read_stderr, Mutex *p_pipe_mutex, bool /*p_open_console*/) {
	const String path = _program_path(p_path);
	SpawnArgs args(path, p_arguments);
	SpawnAttributes attributes;

	int pipe_fds[2] = { -1, -1 };
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	if (r_pipe) {
		if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
			posix_spawn_file_actions_destroy(&actions);
			ERR_FAIL_V(ERR_CANT_FORK);
		}
		// Only the write end reaches the child, as its output (and error output on request);
		// its input and unread error output lead nowhere.
		posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
		if (p_read_stderr) {
			posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
		} else {
			posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
		}
		posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
	}

	pid_t pid;
	const int ret = posix_spawnp(&pid, args.argv()[0], &actions, attributes.get(), args.argv(), environ);
	posix_spawn_file_actions_destroy(&actions);
	if (r_pipe) {
		close(pipe_fds[1]);
	}
	if (ret != 0) {
		if (r_pipe) {
			close(pipe_fds[0]);
		}
		ERR_FAIL_V_MSG(ERR_CANT_FORK, "Could not create child process: " + _command_line(path, p_arguments));
	}

	if (r_pipe) {
		Vector<uint8_t> bytes;
		uint8_t chunk[4096];
		while (true) {
			const ssize_t got = read(pipe_fds[0], chunk, sizeof(chunk));
			if (got < 0 && errno == EINTR) {
				continue;
			}
			if (got <= 0) {
				break;
			}
			const int old_size = bytes.size();
			bytes.resize(old_size + got);
			memcpy(bytes.ptrw() + old_size, chunk, (size_t)got);
			int last_lf = -1;
			for (int i = bytes.size() - 1; i >= old_size; i--) {
				if (bytes[i] == '\n') {
					last_lf = i;
					break;
				}
			}
			_append_pipe_text(bytes, last_lf + 1, r_pipe, p_pipe_mutex);
		}
		// Output without a final line feed still arrives whole.
		_append_pipe_text(bytes, bytes.size(), r_pipe, p_pipe_mutex);
		close(pipe_fds[0]);
	}

	int status = 0;
	pid_t waited;
	do {
		waited = waitpid(pid, &status, 0);
	} while (waited < 0 && errno == EINTR);
	if (r_exitcode) {
		*r_exitcode = waited == pid ? exit_code_from_status(status) : -1;
	}
	return OK;
}

Error OS_Linux::create_process(const String &p_path, const Vector<String> &p_arguments, int *r_child_id, bool /*p_open_console*/) {
	const String path = _program_path(p_path);
	SpawnArgs args(path, p_arguments);
	SpawnAttributes attributes;

	pid_t pid;
	const int ret = posix_spawnp(&pid, args.argv()[0], nullptr, attributes.get(), args.argv(), environ);
	ERR_FAIL_COND_V_MSG(ret != 0, ERR_CANT_FORK, "Could not create child process: " + _command_line(path, p_arguments));

	if (r_child_id) {
		*r_child_id = pid;
	}
	_register_process(pid);
	return OK;
}

Dictionary OS_Linux::execute_with_pipe(const String &p_path, const Vector<String> &p_arguments, bool p_blocking) {
	Dictionary ret;
	const String path = _program_path(p_path);
	SpawnArgs args(path, p_arguments);
	SpawnAttributes attributes;

	// [0] is the read end, [1] the write end. Every end is close-on-exec; the child gets
	// its three ends as duplicates on its standard streams and nothing else.
	int pipe_in[2] = { -1, -1 };
	int pipe_out[2] = { -1, -1 };
	int pipe_err[2] = { -1, -1 };
	auto close_all = [&]() {
		for (int *p : { pipe_in, pipe_out, pipe_err }) {
			for (int i = 0; i < 2; i++) {
				if (p[i] >= 0) {
					close(p[i]);
					p[i] = -1;
				}
			}
		}
	};
	ERR_FAIL_COND_V(pipe2(pipe_in, O_CLOEXEC) != 0, ret);
	if (pipe2(pipe_out, O_CLOEXEC) != 0 || pipe2(pipe_err, O_CLOEXEC) != 0) {
		close_all();
		ERR_FAIL_V(ret);
	}

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, pipe_in[0], STDIN_FILENO);
	posix_spawn_file_actions_adddup2(&actions, pipe_out[1], STDOUT_FILENO);
	posix_spawn_file_actions_adddup2(&actions, pipe_err[1], STDERR_FILENO);

	pid_t pid;
	const int spawn_err = posix_spawnp(&pid, args.argv()[0], &actions, attributes.get(), args.argv(), environ);
	posix_spawn_file_actions_destroy(&actions);
	if (spawn_err != 0) {
		close_all();
		ERR_FAIL_V_MSG(ret, "Could not create child process: " + _command_line(path, p_arguments));
	}

	close(pipe_in[0]);
	close(pipe_out[1]);
	close(pipe_err[1]);
	_register_process(pid);

	Ref<FileAccessUnixPipe> main_pipe;
	main_pipe.instantiate();
	main_pipe->open_existing(pipe_out[0], pipe_in[1], p_blocking);

	Ref<FileAccessUnixPipe> err_pipe;
	err_pipe.instantiate();
	err_pipe->open_existing(pipe_err[0], -1, p_blocking);

	ret["stdio"] = main_pipe;
	ret["stderr"] = err_pipe;
	ret["pid"] = pid;
	return ret;
}

Error OS_Linux::kill(const int &p_pid) {
	ERR_FAIL_COND_V(p_pid <= 0, ERR_INVALID_PARAMETER);
	bool own_child = false;
	{
		MutexLock lock(process_map_mutex);
		if (process_map && process_map->has(p_pid) && p_pid != getpid()) {
			own_child = true;
			process_map->erase(p_pid);
		}
	}
	if (::kill(p_pid, SIGKILL) != 0) {
		return FAILED;
	}
	if (own_child) {
		// Reaped here, so the ended child does not linger as a zombie.
		int status = 0;
		while (waitpid(p_pid, &status, 0) < 0 && errno == EINTR) {
		}
	}
	return OK;
}

int OS_Linux::get_process_id() const {
	return getpid();
}

bool OS_Linux::is_process_running(const int &p_pid) const {
	MutexLock lock(process_map_mutex);
	if (!process_map) {
		return false;
	}
	ProcessInfo *info = process_map->getptr(p_pid);
	if (!info || !info->is_running) {
		return false;
	}
	if (p_pid == getpid()) {
		return true;
	}
	int status = 0;
	const pid_t result = waitpid(p_pid, &status, WNOHANG);
	if (result == 0) {
		return true;
	}
	if (result == p_pid) {
		info->is_running = false;
		info->exit_code = exit_code_from_status(status);
	}
	return false;
}

int OS_Linux::get_process_exit_code(const int &p_pid) const {
	MutexLock lock(process_map_mutex);
	if (!process_map) {
		return -1;
	}
	ProcessInfo *info = process_map->getptr(p_pid);
	if (!info) {
		return -1;
	}
	if (!info->is_running) {
		return info->exit_code;
	}
	if (p_pid == getpid()) {
		return -1;
	}
	int status = 0;
	if (waitpid(p_pid, &status, WNOHANG) != p_pid) {
		return -1;
	}
	info->is_running = false;
	info->exit_code = exit_code_from_status(status);
	return info->exit_code;
}

// The desktop's handler for the file or URL; its launcher returns at once, so the open
// itself is not awaited.
Error OS_Linux::shell_open(const String &p_uri) {
	Vector<String> args;
	args.push_back(p_uri);
	const Error err = create_process("xdg-open", args);
	return err == ERR_CANT_FORK ? ERR_FILE_NOT_FOUND : err;
}

Error OS_Linux::shell_show_in_file_manager(String p_path, bool p_open_folder) {
	p_path = p_path.trim_prefix("file://");
	if (p_path.is_relative_path()) {
		char cwd[4096];
		if (getcwd(cwd, sizeof(cwd))) {
			p_path = String::utf8(cwd).path_join(p_path);
		}
	}
	p_path = p_path.simplify_path();
	const bool is_dir = DirAccess::dir_exists_absolute(p_path);
	if (p_open_folder && is_dir) {
		return shell_open("file://" + uri_encode_path(p_path));
	}
	// The desktop's file manager shows the item selected in its folder when it offers the
	// freedesktop interface for that; otherwise the folder is opened.
	if (FileAccess::exists("/usr/bin/dbus-send")) {
		Vector<String> args;
		args.push_back("--session");
		args.push_back("--print-reply");
		args.push_back("--dest=org.freedesktop.FileManager1");
		args.push_back("--type=method_call");
		args.push_back("/org/freedesktop/FileManager1");
		args.push_back("org.freedesktop.FileManager1.ShowItems");
		args.push_back("array:string:file://" + uri_encode_path(p_path));
		args.push_back("string:");
		int exit_code = -1;
		String output;
		if (execute("/usr/bin/dbus-send", args, &output, &exit_code, true) == OK && exit_code == 0) {
			return OK;
		}
	}
	return shell_open("file://" + uri_encode_path(is_dir ? p_path : p_path.get_base_dir()));
}
