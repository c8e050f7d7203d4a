#include "drivers/unix/file_access_unix_pipe.h"

#include "core/error/error_macros.h"
#include "core/os/os.h"

#include <cerrno>
#include <csignal>
#include <ctime>

#include <pthread.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

String FileAccessUnixPipe::fifo_path(const String &p_path) {
	String dir = OS::get_singleton() ? OS::get_singleton()->get_temp_dir() : String("/tmp");
	if (dir.is_empty()) {
		dir = "/tmp";
	}
	// Every "/" becomes "_", so a pipe name can never leave the temporary directory.
	const String name = p_path.replace("pipe://", "").replace("/", "_");
	return dir.path_join("zalvo_pipe_" + name);
}

Error FileAccessUnixPipe::open_existing(int p_rfd, int p_wfd, bool p_blocking) {
	_close();
	path_src = String();
	ERR_FAIL_COND_V_MSG(fd[0] >= 0 || fd[1] >= 0, ERR_ALREADY_IN_USE, "Pipe is already in use.");

	fd[0] = p_rfd;
	fd[1] = p_wfd;
	if (!p_blocking) {
		for (int i = 0; i < 2; i++) {
			if (fd[i] >= 0) {
				fcntl(fd[i], F_SETFL, fcntl(fd[i], F_GETFL) | O_NONBLOCK);
			}
		}
	}
	last_error = OK;
	return OK;
}

Error FileAccessUnixPipe::open_internal(const String &p_path, int /*p_mode_flags*/) {
	_close();
	path_src = p_path;
	ERR_FAIL_COND_V_MSG(fd[0] >= 0 || fd[1] >= 0, ERR_ALREADY_IN_USE, "Pipe is already in use.");

	path = fifo_path(p_path);
	const CharString native = path.utf8();

	bool created = false;
	struct stat st = {};
	if (stat(native.get_data(), &st) == 0) {
		// Only ever open a FIFO: a regular file of that name is not ours to read.
		if (!S_ISFIFO(st.st_mode)) {
			last_error = ERR_FILE_CANT_OPEN;
			return last_error;
		}
	} else {
		if (mkfifo(native.get_data(), 0600) != 0 && errno != EEXIST) {
			last_error = ERR_FILE_CANT_OPEN;
			return last_error;
		}
		created = true;
	}

	// Read-write never blocks waiting for the other end; transfers do not block either.
	const int pipe_fd = ::open(native.get_data(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
	if (pipe_fd < 0) {
		if (created) {
			unlink(native.get_data());
		}
		last_error = ERR_FILE_CANT_OPEN;
		return last_error;
	}

	fd[0] = pipe_fd;
	fd[1] = pipe_fd;
	unlink_on_close = created;
	last_error = OK;
	return OK;
}

void FileAccessUnixPipe::_close() {
	if (fd[1] >= 0 && fd[1] != fd[0]) {
		::close(fd[1]);
	}
	if (fd[0] >= 0) {
		::close(fd[0]);
	}
	fd[0] = -1;
	fd[1] = -1;
	if (unlink_on_close) {
		unlink(path.utf8().get_data());
		unlink_on_close = false;
	}
}

void FileAccessUnixPipe::close() {
	_close();
}

bool FileAccessUnixPipe::is_open() const {
	return fd[0] >= 0 || fd[1] >= 0;
}

String FileAccessUnixPipe::get_path() const {
	return path_src;
}

String FileAccessUnixPipe::get_path_absolute() const {
	return path_src;
}

uint64_t FileAccessUnixPipe::get_length() const {
	ERR_FAIL_COND_V_MSG(fd[0] < 0, -1, "Pipe must be opened before use.");

	int buf_rem = 0;
	ERR_FAIL_COND_V(ioctl(fd[0], FIONREAD, &buf_rem) != 0, 0);
	return buf_rem < 0 ? 0 : (uint64_t)buf_rem;
}

uint64_t FileAccessUnixPipe::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V_MSG(fd[0] < 0, -1, "Pipe must be opened before use.");
	ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);

	uint64_t total = 0;
	while (total < p_length) {
		const ssize_t r = ::read(fd[0], p_dst + total, p_length - total);
		if (r < 0 && errno == EINTR) {
			continue;
		}
		if (r <= 0) {
			break;
		}
		total += (uint64_t)r;
	}
	last_error = (total == p_length) ? OK : ERR_FILE_CANT_READ;
	return total;
}

Error FileAccessUnixPipe::get_error() const {
	return last_error;
}

bool FileAccessUnixPipe::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_COND_V_MSG(fd[1] < 0, false, "Pipe must be opened before use.");
	ERR_FAIL_COND_V(!p_src && p_length > 0, false);

	// A reader that went away must not end the process with SIGPIPE: the signal is held
	// back for this thread during the write, and one that the write raised is taken away.
	sigset_t pipe_signal;
	sigset_t old_mask;
	sigemptyset(&pipe_signal);
	sigaddset(&pipe_signal, SIGPIPE);
	pthread_sigmask(SIG_BLOCK, &pipe_signal, &old_mask);
	sigset_t pending;
	sigpending(&pending);
	const bool was_pending = sigismember(&pending, SIGPIPE);

	uint64_t total = 0;
	bool broken = false;
	while (total < p_length) {
		const ssize_t w = ::write(fd[1], p_src + total, p_length - total);
		if (w < 0 && errno == EINTR) {
			continue;
		}
		if (w <= 0) {
			broken = w < 0 && errno == EPIPE;
			break;
		}
		total += (uint64_t)w;
	}
	if (broken && !was_pending) {
		const struct timespec no_wait = { 0, 0 };
		sigtimedwait(&pipe_signal, nullptr, &no_wait);
	}
	pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);

	last_error = (total == p_length) ? OK : ERR_FILE_CANT_WRITE;
	return total == p_length;
}

FileAccessUnixPipe::~FileAccessUnixPipe() {
	_close();
}
