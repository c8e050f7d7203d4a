#include "platform/linux/os_linux.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/os/memory.h"
#include "core/variant/variant.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <iconv.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

// Standard input, entropy, root certificates, character sets, the user's folders, the
// trash and the data pack inside the executable.

// One read of standard input: whatever is waiting, up to the buffer size.
static Vector<uint8_t> _read_stdin_once(int64_t p_buffer_size) {
	Vector<uint8_t> buffer;
	ERR_FAIL_COND_V(p_buffer_size <= 0, buffer);
	buffer.resize(p_buffer_size);
	ssize_t got;
	do {
		got = read(STDIN_FILENO, buffer.ptrw(), (size_t)p_buffer_size);
	} while (got < 0 && errno == EINTR);
	buffer.resize(got > 0 ? got : 0);
	return buffer;
}

String OS_Linux::read_string_from_stdin(int64_t p_buffer_size) {
	if (get_stdin_type() == STD_HANDLE_INVALID) {
		return String();
	}
	const Vector<uint8_t> bytes = _read_stdin_once(p_buffer_size);
	String text;
	if (bytes.size()) {
		text.append_utf8((const char *)bytes.ptr(), bytes.size());
	}
	text = text.replace("\r\n", "\n");
	while (text.ends_with("\n")) {
		text = text.substr(0, text.length() - 1);
	}
	return text;
}

Vector<uint8_t> OS_Linux::read_buffer_from_stdin(int64_t p_buffer_size) {
	return _read_stdin_once(p_buffer_size);
}

static OS::StdHandleType _std_handle_type(int p_fd) {
	struct stat st;
	if (fstat(p_fd, &st) != 0) {
		return OS::STD_HANDLE_INVALID;
	}
	if (isatty(p_fd)) {
		return OS::STD_HANDLE_CONSOLE;
	}
	if (S_ISREG(st.st_mode)) {
		return OS::STD_HANDLE_FILE;
	}
	if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
		return OS::STD_HANDLE_PIPE;
	}
	return OS::STD_HANDLE_UNKNOWN;
}

OS::StdHandleType OS_Linux::get_stdin_type() const {
	return _std_handle_type(STDIN_FILENO);
}

OS::StdHandleType OS_Linux::get_stdout_type() const {
	return _std_handle_type(STDOUT_FILENO);
}

OS::StdHandleType OS_Linux::get_stderr_type() const {
	return _std_handle_type(STDERR_FILENO);
}

Error OS_Linux::get_entropy(uint8_t *r_buffer, int p_bytes) {
	ERR_FAIL_COND_V(p_bytes < 0, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(p_bytes > 0 && !r_buffer, ERR_INVALID_PARAMETER);
	int left = p_bytes;
	while (left > 0) {
		const ssize_t got = getrandom(r_buffer + (p_bytes - left), (size_t)left, 0);
		if (got < 0) {
			if (errno == EINTR) {
				continue;
			}
			const bool status = true;
			ERR_FAIL_COND_V(status, FAILED);
		}
		left -= (int)got;
	}
	return OK;
}


// The host keeps its trusted roots as one PEM bundle, already filtered by the distribution.
String OS_Linux::get_system_ca_certificates() {
	static const char *BUNDLE_PATHS[] = { "/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt" };
	for (const char *path : BUNDLE_PATHS) {
		FILE *f = fopen(path, "rb");
		if (!f) {
			continue;
		}
		std::string text;
		char buf[65536];
		size_t n;
		while ((n = fread(buf, 1, sizeof(buf), f)) > 0 && text.size() < (size_t)INT32_MAX - sizeof(buf)) {
			text.append(buf, n);
		}
		fclose(f);
		if (!text.empty()) {
			return String::utf8(text.data(), (int)text.size());
		}
	}
	ERR_PRINT("Failed to read the root certificate store.");
	return String();
}

// Character set names the caller may give that the C library spells differently.
// The empty name and the "current code page" names mean the locale's own character set.
static String _iconv_name(const String &p_encoding) {
	const String name = p_encoding.to_upper();
	if (name.is_empty() || name == "CP_ACP" || name == "CP_OEMCP" || name == "CP_THREAD_ACP" || name == "CP_MACCP") {
		const char *codeset = nl_langinfo(CODESET);
		return String::utf8(codeset && *codeset ? codeset : "UTF-8");
	}
	// Without a byte-order mark these mean the machine's little-endian forms.
	if (name == "UTF-16") {
		return "UTF-16LE";
	}
	if (name == "UNICODEFFFE") {
		return "UTF-16BE";
	}
	if (name == "UTF-32") {
		return "UTF-32LE";
	}
	return name;
}

// Converts all of the input; false with the reason when the converter refuses.
static bool _iconv_convert(iconv_t p_cd, const char *p_in, size_t p_in_len, std::string &r_out, String &r_reason) {
	r_out.clear();
	char *in = const_cast<char *>(p_in);
	size_t in_left = p_in_len;
	char buf[4096];
	while (true) {
		char *out = buf;
		size_t out_left = sizeof(buf);
		const size_t res = iconv(p_cd, in_left ? &in : nullptr, &in_left, &out, &out_left);
		r_out.append(buf, sizeof(buf) - out_left);
		if (res == (size_t)-1) {
			if (errno == E2BIG) {
				continue;
			}
			r_reason = String::utf8(strerror(errno));
			return false;
		}
		if (in_left == 0) {
			break;
		}
	}
	// Flush the shift state of stateful encodings.
	char *out = buf;
	size_t out_left = sizeof(buf);
	iconv(p_cd, nullptr, nullptr, &out, &out_left);
	r_out.append(buf, sizeof(buf) - out_left);
	return true;
}

String OS_Linux::multibyte_to_string(const String &p_encoding, const Vector<uint8_t> &p_bytes) const {
	iconv_t cd = iconv_open("UTF-8", _iconv_name(p_encoding).utf8().get_data());
	ERR_FAIL_COND_V_MSG(cd == (iconv_t)-1, String(), "Conversion failed: Unknown encoding");
	std::string out;
	String reason = "No input";
	const bool ok = p_bytes.size() > 0 && _iconv_convert(cd, (const char *)p_bytes.ptr(), p_bytes.size(), out, reason);
	iconv_close(cd);
	ERR_FAIL_COND_V_MSG(!ok, String(), "Conversion failed: " + reason);
	// The text ends at a NUL character, as a C string would.
	const size_t nul = out.find('\0');
	if (nul != std::string::npos) {
		out.resize(nul);
	}
	return String::utf8(out.data(), (int)out.size());
}

Vector<uint8_t> OS_Linux::string_to_multibyte(const String &p_encoding, const String &p_string) const {
	iconv_t cd = iconv_open(_iconv_name(p_encoding).utf8().get_data(), "UTF-8");
	ERR_FAIL_COND_V_MSG(cd == (iconv_t)-1, Vector<uint8_t>(), "Conversion failed: Unknown encoding");
	// The terminating NUL is converted too, so the bytes end with the encoding's NUL.
	const CharString utf8 = p_string.utf8();
	std::string out;
	String reason;
	const bool ok = _iconv_convert(cd, utf8.get_data(), (size_t)utf8.length() + 1, out, reason);
	iconv_close(cd);
	ERR_FAIL_COND_V_MSG(!ok, Vector<uint8_t>(), "Conversion failed: " + reason);
	Vector<uint8_t> bytes;
	bytes.resize(out.size());
	if (!out.empty()) {
		memcpy(bytes.ptrw(), out.data(), out.size());
	}
	return bytes;
}

// The user's folder of one kind from the XDG user-dirs file ("XDG_MUSIC_DIR="$HOME/Music""),
// else the customary folder below the home directory.
static String _xdg_user_dir(const char *p_key, const char *p_default) {
	const char *home_env = getenv("HOME");
	const String home = home_env ? String::utf8(home_env) : String();
	const char *config_env = getenv("XDG_CONFIG_HOME");
	const String config = (config_env && config_env[0] == '/') ? String::utf8(config_env) : home.path_join(".config");

	FILE *f = fopen(config.path_join("user-dirs.dirs").utf8().get_data(), "r");
	if (f) {
		char line[1024];
		const size_t key_len = strlen(p_key);
		String found;
		while (fgets(line, sizeof(line), f)) {
			if (strncmp(line, p_key, key_len) != 0 || line[key_len] != '=') {
				continue;
			}
			String value = String::utf8(line + key_len + 1).strip_edges();
			if (value.length() >= 2 && value.begins_with("\"") && value.ends_with("\"")) {
				value = value.substr(1, value.length() - 2);
			}
			if (value.begins_with("$HOME")) {
				value = home + value.substr(5);
			}
			if (value.begins_with("/")) {
				found = value;
			}
			break;
		}
		fclose(f);
		if (!found.is_empty()) {
			return found;
		}
	}
	ERR_FAIL_COND_V(home.is_empty(), String());
	return home.path_join(p_default);
}

String OS_Linux::get_system_dir(SystemDir p_dir, bool /*p_shared_storage*/) const {
	switch (p_dir) {
		case SYSTEM_DIR_DESKTOP:
			return _xdg_user_dir("XDG_DESKTOP_DIR", "Desktop");
		case SYSTEM_DIR_DCIM:
		case SYSTEM_DIR_PICTURES:
			return _xdg_user_dir("XDG_PICTURES_DIR", "Pictures");
		case SYSTEM_DIR_DOCUMENTS:
			return _xdg_user_dir("XDG_DOCUMENTS_DIR", "Documents");
		case SYSTEM_DIR_DOWNLOADS:
			return _xdg_user_dir("XDG_DOWNLOAD_DIR", "Downloads");
		case SYSTEM_DIR_MOVIES:
			return _xdg_user_dir("XDG_VIDEOS_DIR", "Videos");
		case SYSTEM_DIR_MUSIC:
		case SYSTEM_DIR_RINGTONES:
			return _xdg_user_dir("XDG_MUSIC_DIR", "Music");
	}
	ERR_FAIL_V_MSG(String(), "Unknown system folder kind.");
}

String OS_Linux::uri_encode_path(const String &p_path) {
	const CharString utf8 = p_path.utf8();
	String out;
	for (int i = 0; i < utf8.length(); i++) {
		const uint8_t c = (uint8_t)utf8[i];
		if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
			out += String::chr(c);
		} else {
			char hex[4];
			snprintf(hex, sizeof(hex), "%%%02X", c);
			out += hex;
		}
	}
	return out;
}

// The home trash of the freedesktop trash layout: the item moves to Trash/files under a
// free name, and Trash/info records where it came from, so file managers can restore it.
Error OS_Linux::move_to_trash(const String &p_path) {
	String path = p_path;
	if (path.length() > 1 && path.ends_with("/")) {
		path = path.substr(0, path.length() - 1);
	}
	ERR_FAIL_COND_V_MSG(!path.is_absolute_path(), ERR_INVALID_PARAMETER, "The path to move to the trash must be absolute: " + p_path);
	struct stat st;
	ERR_FAIL_COND_V_MSG(lstat(path.utf8().get_data(), &st) != 0, ERR_FILE_NOT_FOUND, "Can't move to the trash, no such file: " + p_path);

	const String trash = get_data_dir().path_join("Trash");
	const String files_dir = trash.path_join("files");
	const String info_dir = trash.path_join("info");
	for (const String &dir : { trash, files_dir, info_dir }) {
		if (mkdir(dir.utf8().get_data(), 0700) != 0 && errno != EEXIST) {
			ERR_FAIL_V_MSG(FAILED, "Can't create the trash folder: " + dir);
		}
	}

	// Reserve a free name by creating its information file exclusively.
	const String base = path.get_file();
	String name = base;
	int fd = -1;
	for (int i = 2; fd < 0; i++) {
		const String info_path = info_dir.path_join(name + ".trashinfo");
		fd = open(info_path.utf8().get_data(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
		if (fd < 0) {
			ERR_FAIL_COND_V_MSG(errno != EEXIST, FAILED, "Can't write to the trash: " + String::utf8(strerror(errno)));
			name = base.get_basename() + "." + String::num_int64(i) + (base.get_extension().is_empty() ? String() : "." + base.get_extension());
		}
	}
	const String info_path = info_dir.path_join(name + ".trashinfo");
	const time_t now = time(nullptr);
	struct tm local = {};
	localtime_r(&now, &local);
	char stamp[32];
	strftime(stamp, sizeof(stamp), "%Y-%m-%dT%H:%M:%S", &local);
	const String info = "[Trash Info]\nPath=" + uri_encode_path(path) + "\nDeletionDate=" + String(stamp) + "\n";
	const CharString info_utf8 = info.utf8();
	const bool written = write(fd, info_utf8.get_data(), info_utf8.length()) == info_utf8.length();
	close(fd);

	if (!written || rename(path.utf8().get_data(), files_dir.path_join(name).utf8().get_data()) != 0) {
		const String reason = String::utf8(strerror(errno));
		unlink(info_path.utf8().get_data());
		ERR_FAIL_V_MSG(FAILED, "Moving to the trash failed: " + reason);
	}
	return OK;
}

uint64_t OS_Linux::elf_section_offset(const String &p_executable, const char *p_section) {
	Ref<FileAccess> f = FileAccess::open(p_executable, FileAccess::READ);
	if (f.is_null()) {
		return 0;
	}
	// ELF identification: magic, 64-bit class, little-endian data.
	if (f->get_32() != 0x464c457f || f->get_8() != 2 || f->get_8() != 1) {
		return 0;
	}
	f->seek(0x28);
	const uint64_t section_table = f->get_64();
	f->seek(0x3A);
	const uint16_t entry_size = f->get_16();
	const uint16_t count = f->get_16();
	const uint16_t names_index = f->get_16();
	// The whole section table must lie inside the file.
	const uint64_t length = f->get_length();
	if (section_table == 0 || entry_size < 0x40 || names_index >= count || section_table > length || (uint64_t)count * entry_size > length - section_table) {
		return 0;
	}

	f->seek(section_table + (uint64_t)names_index * entry_size + 0x18);
	const uint64_t names_offset = f->get_64();
	const size_t wanted_len = strlen(p_section);
	for (uint16_t i = 0; i < count; i++) {
		const uint64_t entry = section_table + (uint64_t)i * entry_size;
		f->seek(entry);
		const uint32_t name_offset = f->get_32();
		f->seek(entry + 0x18);
		const uint64_t offset = f->get_64();

		char name[16] = {};
		f->seek(names_offset + name_offset);
		f->get_buffer((uint8_t *)name, sizeof(name) - 1);
		if (strlen(name) == wanted_len && memcmp(name, p_section, wanted_len) == 0) {
			return offset;
		}
	}
	return 0;
}

uint64_t OS_Linux::embedded_pack_offset() const {
	return elf_section_offset(get_executable_path(), "pck");
}
