#include "core/config/engine.h"

#include "core/error/error_macros.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"
#include "core/version.h"

#include <string_view>

Engine *Engine::singleton = nullptr;

/* Build data */

namespace {

// Reads the leading number of a dot-separated field of the full build name, so the
// version numbers have one source.
constexpr int _version_field(std::string_view p_full, int p_field) {
	size_t pos = 0;
	for (int i = 0; i < p_field; i++) {
		pos = p_full.find('.', pos);
		if (pos == std::string_view::npos) {
			return 0;
		}
		pos++;
	}
	int value = 0;
	while (pos < p_full.size() && p_full[pos] >= '0' && p_full[pos] <= '9') {
		value = value * 10 + (p_full[pos] - '0');
		pos++;
	}
	return value;
}

constexpr int VERSION_MAJOR = _version_field(ZALVO_VERSION_FULL_BUILD, 0);
constexpr int VERSION_MINOR = _version_field(ZALVO_VERSION_FULL_BUILD, 1);
constexpr int VERSION_PATCH = _version_field(ZALVO_VERSION_FULL_BUILD, 2);
static_assert(VERSION_MAJOR < 256 && VERSION_MINOR < 256 && VERSION_PATCH < 256, "Each version number packs into one byte.");

// Null-terminated tables of UTF-8 names.
const char *const AUTHORS_LEAD_DEVELOPERS[] = { nullptr };
const char *const AUTHORS_PROJECT_MANAGERS[] = { nullptr };
const char *const AUTHORS_FOUNDERS[] = { nullptr };
const char *const AUTHORS_DEVELOPERS[] = { "Zalvo Engine contributors", nullptr };

const char *const DONORS_PATRONS[] = { nullptr };
const char *const DONORS_SPONSORS_PLATINUM[] = { nullptr };
const char *const DONORS_SPONSORS_GOLD[] = { nullptr };
const char *const DONORS_SPONSORS_SILVER[] = { nullptr };
const char *const DONORS_MEMBERS_DIAMOND[] = { nullptr };
const char *const DONORS_MEMBERS_TITANIUM[] = { nullptr };
const char *const DONORS_MEMBERS_PLATINUM[] = { nullptr };
const char *const DONORS_MEMBERS_GOLD[] = { nullptr };

struct ComponentCopyrightPart {
	const char *license;
	const char *const *files;
	const char *const *copyright_statements;
	int file_count;
	int copyright_count;
};

struct ComponentCopyright {
	const char *name;
	const ComponentCopyrightPart *parts;
	int part_count;
};

const char *const ENGINE_FILES[] = { "*" };
const char *const ENGINE_COPYRIGHT[] = { "2024-present Zalvo Engine contributors." };
const ComponentCopyrightPart ENGINE_PARTS[] = {
	{ "Expat", ENGINE_FILES, ENGINE_COPYRIGHT, 1, 1 },
};
const ComponentCopyright COPYRIGHT_INFO[] = {
	{ "Zalvo Engine", ENGINE_PARTS, 1 },
};
constexpr int COPYRIGHT_INFO_COUNT = (int)(sizeof(COPYRIGHT_INFO) / sizeof(COPYRIGHT_INFO[0]));

#define ZALVO_EXPAT_TEXT                                                                 \
	"Permission is hereby granted, free of charge, to any person obtaining a copy\n"     \
	"of this software and associated documentation files (the \"Software\"), to deal\n"  \
	"in the Software without restriction, including without limitation the rights\n"    \
	"to use, copy, modify, merge, publish, distribute, sublicense, and/or sell\n"        \
	"copies of the Software, and to permit persons to whom the Software is\n"            \
	"furnished to do so, subject to the following conditions:\n"                         \
	"\n"                                                                                 \
	"The above copyright notice and this permission notice shall be included in all\n"   \
	"copies or substantial portions of the Software.\n"                                  \
	"\n"                                                                                 \
	"THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR\n"     \
	"IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,\n"         \
	"FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE\n"      \
	"AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER\n"           \
	"LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,\n"    \
	"OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE\n"    \
	"SOFTWARE.\n"

const char *const LICENSE_NAMES[] = { "Expat" };
const char *const LICENSE_BODIES[] = { ZALVO_EXPAT_TEXT };
constexpr int LICENSE_COUNT = (int)(sizeof(LICENSE_NAMES) / sizeof(LICENSE_NAMES[0]));

const char *const ENGINE_LICENSE_TEXT =
		"Copyright (c) 2024-present Zalvo Engine contributors.\n"
		"\n" ZALVO_EXPAT_TEXT;

#undef ZALVO_EXPAT_TEXT

Array _array_from_info(const char *const *p_info) {
	Array arr;
	for (int i = 0; p_info[i] != nullptr; i++) {
		arr.push_back(String::utf8(p_info[i]));
	}
	return arr;
}

Array _array_from_info_count(const char *const *p_info, int p_count) {
	Array arr;
	for (int i = 0; i < p_count; i++) {
		arr.push_back(String::utf8(p_info[i]));
	}
	return arr;
}

} // namespace

/* Engine */

Engine *Engine::get_singleton() {
	return singleton;
}

void Engine::set_physics_ticks_per_second(int p_ips) {
	ERR_FAIL_COND_MSG(p_ips <= 0, "Engine iterations per second must be greater than 0.");
	physics_ticks_per_second = p_ips;
}

int Engine::get_physics_ticks_per_second() const {
	return physics_ticks_per_second;
}

void Engine::set_max_physics_steps_per_frame(int p_max_physics_steps) {
	ERR_FAIL_COND_MSG(p_max_physics_steps <= 0, "Maximum number of physics steps per frame must be greater than 0.");
	max_physics_steps_per_frame = p_max_physics_steps;
}

int Engine::get_max_physics_steps_per_frame() const {
	return max_physics_steps_per_frame;
}

void Engine::set_physics_jitter_fix(double p_threshold) {
	if (p_threshold < 0) {
		p_threshold = 0;
	}
	physics_jitter_fix = p_threshold;
}

double Engine::get_physics_jitter_fix() const {
	return physics_jitter_fix;
}

void Engine::set_max_fps(int p_fps) {
	max_fps = p_fps > 0 ? p_fps : 0;
	// WAITS: RenderingDevice. When a rendering device exists, it receives the stored cap
	// for the swap chain of every screen.
}

int Engine::get_max_fps() const {
	return max_fps;
}

void Engine::set_audio_output_latency(int p_msec) {
	audio_output_latency = p_msec > 0 ? p_msec : 1;
}

int Engine::get_audio_output_latency() const {
	return audio_output_latency;
}

void Engine::set_time_scale(double p_scale) {
	time_scale = p_scale;
}

double Engine::get_time_scale() const {
	return time_scale;
}

double Engine::get_effective_time_scale() const {
	return time_scale_frozen ? 0 : time_scale;
}

void Engine::set_time_scale_frozen(bool p_frozen) {
	time_scale_frozen = p_frozen;
}

void Engine::set_frame_delay(uint32_t p_msec) {
	frame_delay_msec = p_msec;
}

uint32_t Engine::get_frame_delay() const {
	return frame_delay_msec;
}

void Engine::set_print_to_stdout(bool p_enabled) {
	set_print_line_enabled(p_enabled);
}

bool Engine::is_printing_to_stdout() const {
	return is_print_line_enabled();
}

void Engine::set_print_error_messages(bool p_enabled) {
	set_print_error_enabled(p_enabled);
}

bool Engine::is_printing_error_messages() const {
	return is_print_error_enabled();
}

void Engine::print_header(const String &p_string) const {
	if (print_header_enabled) {
		print_line(p_string);
	}
}

void Engine::print_header_rich(const String &p_string) const {
	if (print_header_enabled) {
		print_line_rich(p_string);
	}
}

/* Singleton registry */

void Engine::add_singleton(const Singleton &p_singleton) {
	ERR_FAIL_COND_MSG(singleton_ptrs.has(p_singleton.name), vformat("Can't register singleton '%s' because it already exists.", p_singleton.name));
	singletons.push_back(p_singleton);
	singleton_ptrs[p_singleton.name] = p_singleton.ptr;
}

void Engine::get_singletons(List<Singleton> *p_singletons) const {
	for (const Singleton &E : singletons) {
		p_singletons->push_back(E);
	}
}

bool Engine::has_singleton(const StringName &p_name) const {
	return singleton_ptrs.has(p_name);
}

Object *Engine::get_singleton_object(const StringName &p_name) const {
	const HashMap<StringName, Object *>::ConstIterator E = singleton_ptrs.find(p_name);
	ERR_FAIL_COND_V_MSG(!E, nullptr, vformat("Failed to retrieve non-existent singleton '%s'.", p_name));
	return E->value;
}

void Engine::remove_singleton(const StringName &p_name) {
	ERR_FAIL_COND(!singleton_ptrs.has(p_name));

	for (List<Singleton>::Element *E = singletons.front(); E; E = E->next()) {
		if (E->get().name == p_name) {
			singletons.erase(E);
			singleton_ptrs.erase(p_name);
			return;
		}
	}
}

bool Engine::is_singleton_user_created(const StringName &p_name) const {
	ERR_FAIL_COND_V(!singleton_ptrs.has(p_name), false);

	for (const Singleton &E : singletons) {
		if (E.name == p_name && E.user_created) {
			return true;
		}
	}
	return false;
}

bool Engine::is_singleton_editor_only(const StringName &p_name) const {
	ERR_FAIL_COND_V(!singleton_ptrs.has(p_name), false);

	for (const Singleton &E : singletons) {
		if (E.name == p_name && E.editor_only) {
			return true;
		}
	}
	return false;
}

/* Start-up flags and paths */

bool Engine::is_abort_on_gpu_errors_enabled() const {
	return abort_on_gpu_errors;
}

bool Engine::is_gpu_validation_enabled() const {
	return gpu_validation;
}

bool Engine::is_generate_spirv_debug_info_enabled() const {
	return generate_spirv_debug_info;
}

bool Engine::is_extra_gpu_memory_tracking_enabled() const {
	return extra_gpu_memory_tracking;
}

int32_t Engine::get_gpu_index() const {
	return gpu_index;
}

void Engine::set_embedded_in_editor(bool p_enabled) {
	embedded_in_editor = p_enabled;
}

bool Engine::is_embedded_in_editor() const {
	return embedded_in_editor;
}

void Engine::set_write_movie_path(const String &p_path) {
	write_movie_path = p_path;
}

String Engine::get_write_movie_path() const {
	return write_movie_path;
}

void Engine::set_shader_cache_path(const String &p_path) {
	shader_cache_path = p_path;
}

String Engine::get_shader_cache_path() const {
	return shader_cache_path;
}

/* Build information */

Dictionary Engine::_make_version_info(int p_major, int p_minor, int p_patch, const String &p_status, const String &p_build, const String &p_hash, int64_t p_timestamp) {
	Dictionary dict;
	dict["major"] = p_major;
	dict["minor"] = p_minor;
	dict["patch"] = p_patch;
	dict["hex"] = ((p_major & 0xFF) << 16) | ((p_minor & 0xFF) << 8) | (p_patch & 0xFF);
	dict["status"] = p_status;
	dict["build"] = p_build;
	dict["hash"] = p_hash.is_empty() ? String("unknown") : p_hash;
	dict["timestamp"] = p_timestamp;

	String stringver = String(dict["major"]) + "." + String(dict["minor"]);
	if ((int)dict["patch"] != 0) {
		stringver += "." + String(dict["patch"]);
	}
	stringver += "-" + String(dict["status"]) + " (" + String(dict["build"]) + ")";
	dict["string"] = stringver;

	return dict;
}

Dictionary Engine::get_version_info() const {
	return _make_version_info(VERSION_MAJOR, VERSION_MINOR, VERSION_PATCH, String::utf8(ZALVO_VERSION_STATUS), String::utf8(ZALVO_VERSION_BUILD), String::utf8(ZALVO_VERSION_HASH), (int64_t)ZALVO_VERSION_TIMESTAMP);
}

Dictionary Engine::get_author_info() const {
	Dictionary dict;
	dict["lead_developers"] = _array_from_info(AUTHORS_LEAD_DEVELOPERS);
	dict["project_managers"] = _array_from_info(AUTHORS_PROJECT_MANAGERS);
	dict["founders"] = _array_from_info(AUTHORS_FOUNDERS);
	dict["developers"] = _array_from_info(AUTHORS_DEVELOPERS);
	return dict;
}

TypedArray<Dictionary> Engine::get_copyright_info() const {
	TypedArray<Dictionary> components;
	for (int component_index = 0; component_index < COPYRIGHT_INFO_COUNT; component_index++) {
		const ComponentCopyright &cp_info = COPYRIGHT_INFO[component_index];
		Dictionary component_dict;
		component_dict["name"] = String::utf8(cp_info.name);
		Array parts;
		for (int i = 0; i < cp_info.part_count; i++) {
			const ComponentCopyrightPart &cp_part = cp_info.parts[i];
			Dictionary part_dict;
			part_dict["files"] = _array_from_info_count(cp_part.files, cp_part.file_count);
			part_dict["copyright"] = _array_from_info_count(cp_part.copyright_statements, cp_part.copyright_count);
			part_dict["license"] = String::utf8(cp_part.license);
			parts.push_back(part_dict);
		}
		component_dict["parts"] = parts;
		components.push_back(component_dict);
	}
	return components;
}

Dictionary Engine::get_donor_info() const {
	Dictionary donors;
	donors["patrons"] = _array_from_info(DONORS_PATRONS);
	donors["platinum_sponsors"] = _array_from_info(DONORS_SPONSORS_PLATINUM);
	donors["gold_sponsors"] = _array_from_info(DONORS_SPONSORS_GOLD);
	donors["silver_sponsors"] = _array_from_info(DONORS_SPONSORS_SILVER);
	donors["diamond_members"] = _array_from_info(DONORS_MEMBERS_DIAMOND);
	donors["titanium_members"] = _array_from_info(DONORS_MEMBERS_TITANIUM);
	donors["platinum_members"] = _array_from_info(DONORS_MEMBERS_PLATINUM);
	donors["gold_members"] = _array_from_info(DONORS_MEMBERS_GOLD);
	return donors;
}

Dictionary Engine::get_license_info() const {
	Dictionary licenses;
	for (int i = 0; i < LICENSE_COUNT; i++) {
		licenses[String::utf8(LICENSE_NAMES[i])] = String::utf8(LICENSE_BODIES[i]);
	}
	return licenses;
}

String Engine::get_license_text() const {
	return String::utf8(ENGINE_LICENSE_TEXT);
}

String Engine::get_architecture_name() const {
#if defined(__x86_64) || defined(__x86_64__) || defined(__amd64__) || defined(_M_X64)
	return "x86_64";
#elif defined(__i386) || defined(__i386__) || defined(_M_IX86)
	return "x86_32";
#elif defined(__aarch64__) || defined(_M_ARM64)
	return "arm64";
#elif defined(__arm__) || defined(_M_ARM)
	return "arm32";
#elif defined(__riscv) && __riscv_xlen == 64
	return "rv64";
#elif defined(__powerpc64__)
	return "ppc64";
#elif defined(__wasm32__)
	return "wasm32";
#else
	return "unknown";
#endif
}

Engine::Engine() {
	singleton = this;
}

Engine::~Engine() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
