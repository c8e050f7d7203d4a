#include "core/core_bind.h"

// The process, standard-stream, command-line and restart methods of the
// script-facing OS. Argument arrays reach the OS element for element, unquoted.

namespace CoreBind {

String OS::get_executable_path() const {
	return ::OS::get_singleton()->get_executable_path();
}

String OS::read_string_from_stdin(int64_t p_buffer_size) {
	return ::OS::get_singleton()->read_string_from_stdin(p_buffer_size);
}

PackedByteArray OS::read_buffer_from_stdin(int64_t p_buffer_size) {
	return ::OS::get_singleton()->read_buffer_from_stdin(p_buffer_size);
}

OS::StdHandleType OS::get_stdin_type() const {
	return StdHandleType(::OS::get_singleton()->get_stdin_type());
}

OS::StdHandleType OS::get_stdout_type() const {
	return StdHandleType(::OS::get_singleton()->get_stdout_type());
}

OS::StdHandleType OS::get_stderr_type() const {
	return StdHandleType(::OS::get_singleton()->get_stderr_type());
}

int OS::execute(const String &p_path, const PackedStringArray &p_arguments, Array r_output, bool p_read_stderr, bool p_open_console) {
	const Vector<String> args = p_arguments;
	String pipe;
	int exitcode = 0;
	const Error err = ::OS::get_singleton()->execute(p_path, args, &pipe, &exitcode, p_read_stderr, nullptr, p_open_console);
	// The shared default stands for "no output wanted" and must stay empty.
	if (!ClassDB::is_default_array_arg(r_output)) {
		r_output.push_back(pipe);
	}
	if (err != OK) {
		return -1;
	}
	return exitcode;
}

Dictionary OS::execute_with_pipe(const String &p_path, const PackedStringArray &p_arguments, bool p_blocking) {
	const Vector<String> args = p_arguments;
	return ::OS::get_singleton()->execute_with_pipe(p_path, args, p_blocking);
}

int OS::create_process(const String &p_path, const PackedStringArray &p_arguments, bool p_open_console) {
	const Vector<String> args = p_arguments;
	int pid = 0;
	const Error err = ::OS::get_singleton()->create_process(p_path, args, &pid, p_open_console);
	if (err != OK) {
		return -1;
	}
	return pid;
}

int OS::create_instance(const PackedStringArray &p_arguments) {
	const Vector<String> args = p_arguments;
	int pid = 0;
	const Error err = ::OS::get_singleton()->create_instance(args, &pid);
	if (err != OK) {
		return -1;
	}
	return pid;
}

Error OS::open_with_program(const String &p_program_path, const PackedStringArray &p_paths) {
	const Vector<String> paths = p_paths;
	return ::OS::get_singleton()->open_with_program(p_program_path, paths);
}

Error OS::kill(int p_pid) {
	return ::OS::get_singleton()->kill(p_pid);
}

bool OS::is_process_running(int p_pid) const {
	return ::OS::get_singleton()->is_process_running(p_pid);
}

int OS::get_process_exit_code(int p_pid) const {
	return ::OS::get_singleton()->get_process_exit_code(p_pid);
}

int OS::get_process_id() const {
	return ::OS::get_singleton()->get_process_id();
}

PackedStringArray OS::get_cmdline_args() {
	PackedStringArray args;
	for (const String &arg : ::OS::get_singleton()->get_cmdline_args()) {
		args.push_back(arg);
	}
	return args;
}

PackedStringArray OS::get_cmdline_user_args() {
	PackedStringArray args;
	for (const String &arg : ::OS::get_singleton()->get_cmdline_user_args()) {
		args.push_back(arg);
	}
	return args;
}

void OS::set_restart_on_exit(bool p_restart, const PackedStringArray &p_restart_arguments) {
	const Vector<String> args = p_restart_arguments;
	::OS::get_singleton()->set_restart_on_exit(p_restart, args);
}

bool OS::is_restart_on_exit_set() const {
	return ::OS::get_singleton()->is_restart_on_exit_set();
}

PackedStringArray OS::get_restart_on_exit_arguments() const {
	PackedStringArray args;
	for (const String &arg : ::OS::get_singleton()->get_restart_on_exit_arguments()) {
		args.push_back(arg);
	}
	return args;
}

} // namespace CoreBind
