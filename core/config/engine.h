#pragma once

// The engine-wide record of timing values, frame counters, start-up flags and named
// singletons. Exactly one instance exists while the engine runs; everything reaches it
// through Engine::get_singleton(). It takes no lock: values change on the main thread
// (start-up, main loop, scripts) and other threads only read them.

#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/typedefs.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"

class Object;

class Engine {
public:
	struct Singleton {
		StringName name;
		// Not owned: the registering code deletes the object.
		Object *ptr = nullptr;
		// A hint only; empty unless the registering code gives one.
		StringName class_name;
		// Registered from a script: only such entries may be removed from scripts.
		bool user_created = false;
		// Left out when the remote debugger lists singletons.
		bool editor_only = false;

		Singleton(const StringName &p_name = StringName(), Object *p_ptr = nullptr, const StringName &p_class_name = StringName()) :
				name(p_name),
				ptr(p_ptr),
				class_name(p_class_name) {}
	};

private:
	// The start-up and the main loop write the fields directly.
	friend class Main;

	static Engine *singleton;

protected:
	uint64_t frames_drawn = 0;
	uint32_t frame_delay_msec = 0;
	uint64_t frame_ticks = 0;
	double process_step = 0;

	int32_t physics_ticks_per_second = 60;
	double physics_jitter_fix = 0.5;
	double frames_per_second = 1.0;
	int32_t max_fps = 0;
	int32_t audio_output_latency = 0;
	double time_scale = 1.0;
	uint64_t physics_frames = 0;
	int32_t max_physics_steps_per_frame = 8;
	double physics_interpolation_fraction = 0.0;
	bool abort_on_gpu_errors = false;
	bool gpu_validation = false;
	bool generate_spirv_debug_info = false;
	bool extra_gpu_memory_tracking = false;
	int32_t gpu_index = -1;

	uint64_t process_frames = 0;
	bool in_physics_frame = false;

	List<Singleton> singletons;
	HashMap<StringName, Object *> singleton_ptrs;

	bool embedded_in_editor = false;
	bool print_header_enabled = true;
	String write_movie_path;
	String shader_cache_path;

	bool time_scale_frozen = false;

	// The version dictionary from the given build values (the build's own in get_version_info).
	static Dictionary _make_version_info(int p_major, int p_minor, int p_patch, const String &p_status, const String &p_build, const String &p_hash, int64_t p_timestamp);

public:
	static Engine *get_singleton();

	virtual void set_physics_ticks_per_second(int p_ips);
	virtual int get_physics_ticks_per_second() const;

	virtual void set_max_physics_steps_per_frame(int p_max_physics_steps);
	virtual int get_max_physics_steps_per_frame() const;

	void set_physics_jitter_fix(double p_threshold);
	double get_physics_jitter_fix() const;

	virtual void set_max_fps(int p_fps);
	virtual int get_max_fps() const;

	virtual void set_audio_output_latency(int p_msec);
	virtual int get_audio_output_latency() const;

	virtual double get_frames_per_second() const { return frames_per_second; }

	uint64_t get_frames_drawn() const { return frames_drawn; }
	void increment_frames_drawn() { frames_drawn++; }

	uint64_t get_physics_frames() const { return physics_frames; }
	uint64_t get_process_frames() const { return process_frames; }
	bool is_in_physics_frame() const { return in_physics_frame; }
	uint64_t get_frame_ticks() const { return frame_ticks; }
	double get_process_step() const { return process_step; }
	double get_physics_interpolation_fraction() const { return physics_interpolation_fraction; }

	void set_time_scale(double p_scale);
	double get_time_scale() const;
	// 0 while frozen (the scene tree is suspended), else the time scale.
	double get_effective_time_scale() const;
	void set_time_scale_frozen(bool p_frozen);

	void set_frame_delay(uint32_t p_msec);
	uint32_t get_frame_delay() const;

	void set_print_to_stdout(bool p_enabled);
	bool is_printing_to_stdout() const;
	void set_print_error_messages(bool p_enabled);
	bool is_printing_error_messages() const;
	void print_header(const String &p_string) const;
	void print_header_rich(const String &p_string) const;

	void add_singleton(const Singleton &p_singleton);
	void get_singletons(List<Singleton> *p_singletons) const;
	bool has_singleton(const StringName &p_name) const;
	Object *get_singleton_object(const StringName &p_name) const;
	void remove_singleton(const StringName &p_name);
	bool is_singleton_user_created(const StringName &p_name) const;
	bool is_singleton_editor_only(const StringName &p_name) const;

	// No editor in this runtime.
	_FORCE_INLINE_ bool is_editor_hint() const { return false; }

	bool is_abort_on_gpu_errors_enabled() const;
	bool is_gpu_validation_enabled() const;
	bool is_generate_spirv_debug_info_enabled() const;
	bool is_extra_gpu_memory_tracking_enabled() const;
	int32_t get_gpu_index() const;

	void set_embedded_in_editor(bool p_enabled);
	bool is_embedded_in_editor() const;

	void set_write_movie_path(const String &p_path);
	String get_write_movie_path() const;

	// Empty means "user://".
	void set_shader_cache_path(const String &p_path);
	String get_shader_cache_path() const;

	Dictionary get_version_info() const;
	Dictionary get_author_info() const;
	TypedArray<Dictionary> get_copyright_info() const;
	Dictionary get_donor_info() const;
	Dictionary get_license_info() const;
	String get_license_text() const;
	String get_architecture_name() const;

	Engine();
	virtual ~Engine();

	Engine(const Engine &) = delete;
	Engine &operator=(const Engine &) = delete;
};
