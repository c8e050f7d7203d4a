#include "core/config/engine.h"

#include "core/core_bind_engine.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/script_language.h"
#include "core/string/print_string.h"
#include "core/version.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string utf8(const String &p_str) {
	return std::string(p_str.utf8().get_data());
}

// Stands in for the start-up and the main loop, which write the counters directly.
class TestEngine : public Engine {
public:
	using Engine::_make_version_info;

	void set_counters(uint64_t p_drawn, uint64_t p_physics, uint64_t p_process, bool p_in_physics, double p_fps, double p_fraction, uint64_t p_ticks, double p_step) {
		frames_drawn = p_drawn;
		physics_frames = p_physics;
		process_frames = p_process;
		in_physics_frame = p_in_physics;
		frames_per_second = p_fps;
		physics_interpolation_fraction = p_fraction;
		frame_ticks = p_ticks;
		process_step = p_step;
	}
	void set_print_header_enabled(bool p_enabled) { print_header_enabled = p_enabled; }
};

std::vector<std::string> keys_of(const Dictionary &p_dict) {
	std::vector<std::string> keys;
	const Array k = p_dict.keys();
	for (int i = 0; i < k.size(); i++) {
		keys.push_back(utf8(k[i]));
	}
	return keys;
}

TEST(Engine, FreshInstanceHasDefaults) {
	TestEngine engine;
	EXPECT_EQ(engine.get_physics_ticks_per_second(), 60);
	EXPECT_EQ(engine.get_max_physics_steps_per_frame(), 8);
	EXPECT_EQ(engine.get_physics_jitter_fix(), 0.5);
	EXPECT_EQ(engine.get_max_fps(), 0);
	EXPECT_EQ(engine.get_audio_output_latency(), 0);
	EXPECT_EQ(engine.get_time_scale(), 1.0);
	EXPECT_EQ(engine.get_effective_time_scale(), 1.0);
	EXPECT_EQ(engine.get_frames_per_second(), 1.0);
	EXPECT_EQ(engine.get_frame_delay(), 0u);
	EXPECT_EQ(engine.get_gpu_index(), -1);
	EXPECT_EQ(engine.get_frames_drawn(), 0u);
	EXPECT_EQ(engine.get_physics_frames(), 0u);
	EXPECT_EQ(engine.get_process_frames(), 0u);
	EXPECT_EQ(engine.get_frame_ticks(), 0u);
	EXPECT_EQ(engine.get_process_step(), 0.0);
	EXPECT_EQ(engine.get_physics_interpolation_fraction(), 0.0);
	EXPECT_FALSE(engine.is_in_physics_frame());
	EXPECT_FALSE(engine.is_abort_on_gpu_errors_enabled());
	EXPECT_FALSE(engine.is_gpu_validation_enabled());
	EXPECT_FALSE(engine.is_generate_spirv_debug_info_enabled());
	EXPECT_FALSE(engine.is_extra_gpu_memory_tracking_enabled());
	EXPECT_FALSE(engine.is_embedded_in_editor());
	EXPECT_FALSE(engine.is_editor_hint());
	EXPECT_TRUE(engine.get_write_movie_path().is_empty());
	EXPECT_TRUE(engine.get_shader_cache_path().is_empty());
	List<Engine::Singleton> singletons;
	engine.get_singletons(&singletons);
	EXPECT_TRUE(singletons.is_empty());
}

TEST(Engine, GlobalInstanceFollowsConstructionAndDestruction) {
	EXPECT_EQ(Engine::get_singleton(), nullptr);
	{
		Engine first;
		EXPECT_EQ(Engine::get_singleton(), &first);
		{
			// A second instance takes over without a check; destroying the old one then leaves it alone.
			Engine *second = new Engine;
			EXPECT_EQ(Engine::get_singleton(), second);
			delete second;
			EXPECT_EQ(Engine::get_singleton(), nullptr);
		}
	}
	EXPECT_EQ(Engine::get_singleton(), nullptr);
	Engine *a = new Engine;
	Engine *b = new Engine;
	delete a;
	EXPECT_EQ(Engine::get_singleton(), b);
	delete b;
	EXPECT_EQ(Engine::get_singleton(), nullptr);
}

TEST(Engine, RefusedPhysicsValuesAreReportedAndKept) {
	struct Case {
		const char *what;
		int value;
		const char *function;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ "ticks", 0, "set_physics_ticks_per_second", "Condition \"p_ips <= 0\" is true.", "Engine iterations per second must be greater than 0." },
		{ "ticks", -1, "set_physics_ticks_per_second", "Condition \"p_ips <= 0\" is true.", "Engine iterations per second must be greater than 0." },
		{ "steps", -3, "set_max_physics_steps_per_frame", "Condition \"p_max_physics_steps <= 0\" is true.", "Maximum number of physics steps per frame must be greater than 0." },
		{ "steps", 0, "set_max_physics_steps_per_frame", "Condition \"p_max_physics_steps <= 0\" is true.", "Maximum number of physics steps per frame must be greater than 0." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.value);
		Engine engine;
		engine.set_physics_ticks_per_second(30);
		engine.set_max_physics_steps_per_frame(4);
		ErrorCapture capture;
		if (std::string(c.what) == "ticks") {
			engine.set_physics_ticks_per_second(c.value);
		} else {
			engine.set_max_physics_steps_per_frame(c.value);
		}
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().function, c.function);
		EXPECT_EQ(capture.last().file, "core/config/engine.cpp");
		EXPECT_EQ(capture.last().error, c.error);
		EXPECT_EQ(capture.last().message, c.message);
		EXPECT_EQ(engine.get_physics_ticks_per_second(), 30);
		EXPECT_EQ(engine.get_max_physics_steps_per_frame(), 4);
	}
}

TEST(Engine, SettersClampWithoutReports) {
	Engine engine;
	ErrorCapture capture;
	struct IntCase {
		void (Engine::*set)(int);
		int (Engine::*get)() const;
		int value;
		int stored;
	};
	const IntCase int_cases[] = {
		{ &Engine::set_max_fps, &Engine::get_max_fps, -5, 0 },
		{ &Engine::set_max_fps, &Engine::get_max_fps, 0, 0 },
		{ &Engine::set_max_fps, &Engine::get_max_fps, 144, 144 },
		{ &Engine::set_audio_output_latency, &Engine::get_audio_output_latency, 0, 1 },
		{ &Engine::set_audio_output_latency, &Engine::get_audio_output_latency, -20, 1 },
		{ &Engine::set_audio_output_latency, &Engine::get_audio_output_latency, 15, 15 },
		{ &Engine::set_physics_ticks_per_second, &Engine::get_physics_ticks_per_second, 1, 1 },
		{ &Engine::set_physics_ticks_per_second, &Engine::get_physics_ticks_per_second, 240, 240 },
		{ &Engine::set_max_physics_steps_per_frame, &Engine::get_max_physics_steps_per_frame, 1, 1 },
	};
	for (const IntCase &c : int_cases) {
		(engine.*c.set)(c.value);
		EXPECT_EQ((engine.*c.get)(), c.stored) << c.value;
	}
	struct DoubleCase {
		void (Engine::*set)(double);
		double (Engine::*get)() const;
		double value;
		double stored;
	};
	const DoubleCase double_cases[] = {
		{ &Engine::set_physics_jitter_fix, &Engine::get_physics_jitter_fix, -1.0, 0.0 },
		{ &Engine::set_physics_jitter_fix, &Engine::get_physics_jitter_fix, 2.5, 2.5 },
		{ &Engine::set_time_scale, &Engine::get_time_scale, -2.0, -2.0 },
		{ &Engine::set_time_scale, &Engine::get_time_scale, 0.25, 0.25 },
	};
	for (const DoubleCase &c : double_cases) {
		(engine.*c.set)(c.value);
		EXPECT_EQ((engine.*c.get)(), c.stored) << c.value;
	}
	engine.set_frame_delay(16);
	EXPECT_EQ(engine.get_frame_delay(), 16u);
	EXPECT_TRUE(capture.empty());
}

TEST(Engine, FrozenTimeScaleIsZeroUntilUnfrozen) {
	Engine engine;
	engine.set_time_scale(3.0);
	engine.set_time_scale_frozen(true);
	EXPECT_EQ(engine.get_effective_time_scale(), 0.0);
	EXPECT_EQ(engine.get_time_scale(), 3.0);
	engine.set_time_scale(-2.0);
	EXPECT_EQ(engine.get_effective_time_scale(), 0.0);
	engine.set_time_scale_frozen(false);
	EXPECT_EQ(engine.get_effective_time_scale(), -2.0);
}

TEST(Engine, FrameCountersReadWhatTheMainLoopWrote) {
	TestEngine engine;
	engine.increment_frames_drawn();
	engine.increment_frames_drawn();
	EXPECT_EQ(engine.get_frames_drawn(), 2u);
	engine.set_counters(0xFFFFFFFFull + 5, 1234, 99, true, 59.5, 0.25, 1000000, 1.0 / 60.0);
	EXPECT_EQ(engine.get_frames_drawn(), 0xFFFFFFFFull + 5);
	engine.increment_frames_drawn();
	EXPECT_EQ(engine.get_frames_drawn(), 0xFFFFFFFFull + 6);
	EXPECT_EQ(engine.get_physics_frames(), 1234u);
	EXPECT_EQ(engine.get_process_frames(), 99u);
	EXPECT_TRUE(engine.is_in_physics_frame());
	EXPECT_EQ(engine.get_frames_per_second(), 59.5);
	EXPECT_EQ(engine.get_physics_interpolation_fraction(), 0.25);
	EXPECT_EQ(engine.get_frame_ticks(), 1000000u);
	EXPECT_EQ(engine.get_process_step(), 1.0 / 60.0);
}

TEST(Engine, FlagsAndPaths) {
	Engine engine;
	engine.set_embedded_in_editor(true);
	EXPECT_TRUE(engine.is_embedded_in_editor());
	engine.set_write_movie_path("/tmp/movie.avi");
	EXPECT_EQ(utf8(engine.get_write_movie_path()), "/tmp/movie.avi");
	engine.set_shader_cache_path("user://cache");
	EXPECT_EQ(utf8(engine.get_shader_cache_path()), "user://cache");
	EXPECT_FALSE(engine.is_editor_hint());
	EXPECT_EQ(utf8(engine.get_architecture_name()), "x86_64");
}

/* Printing */

class EnginePrintTest : public testing::Test {
protected:
	PrintHandlerList handler;
	std::vector<std::pair<std::string, bool>> printed;

	void SetUp() override {
		handler.printfunc = [](void *p_userdata, const String &p_string, bool p_error, bool p_rich) {
			(void)p_error;
			((EnginePrintTest *)p_userdata)->printed.push_back({ p_string.utf8().get_data(), p_rich });
		};
		handler.userdata = this;
		add_print_handler(&handler);
	}
	void TearDown() override {
		remove_print_handler(&handler);
		set_print_line_enabled(true);
		set_print_error_enabled(true);
	}
};

TEST_F(EnginePrintTest, HeaderLinesFollowTheHeaderFlag) {
	TestEngine engine;
	engine.print_header("Zalvo Engine header");
	engine.print_header_rich("[color=green]rich header[/color]");
	engine.set_print_header_enabled(false);
	engine.print_header("hidden");
	engine.print_header_rich("hidden rich");
	ASSERT_EQ(printed.size(), 2u);
	EXPECT_EQ(printed[0].first, "Zalvo Engine header");
	EXPECT_FALSE(printed[0].second);
	EXPECT_EQ(printed[1].first, "[color=green]rich header[/color]");
	EXPECT_TRUE(printed[1].second);
}

TEST_F(EnginePrintTest, PrintSwitchesAreTheProcessWideFlags) {
	Engine engine;
	EXPECT_TRUE(engine.is_printing_to_stdout());
	EXPECT_TRUE(engine.is_printing_error_messages());
	engine.set_print_to_stdout(false);
	EXPECT_FALSE(is_print_line_enabled());
	EXPECT_FALSE(engine.is_printing_to_stdout());
	engine.print_header("silenced");
	EXPECT_TRUE(printed.empty());
	engine.set_print_error_messages(false);
	EXPECT_FALSE(is_print_error_enabled());
	EXPECT_FALSE(engine.is_printing_error_messages());
	engine.set_print_to_stdout(true);
	engine.set_print_error_messages(true);
	EXPECT_TRUE(is_print_line_enabled());
	EXPECT_TRUE(is_print_error_enabled());
}

/* Singleton registry */

class EngineSingletonTest : public testing::Test {
protected:
	Engine engine;
	Object first;
	Object second;
	Object third;

	std::vector<std::string> names() {
		List<Engine::Singleton> list;
		engine.get_singletons(&list);
		std::vector<std::string> out;
		for (const Engine::Singleton &s : list) {
			out.push_back(utf8(s.name));
		}
		return out;
	}
};

TEST_F(EngineSingletonTest, AddLookUpAndList) {
	engine.add_singleton(Engine::Singleton("First", &first));
	engine.add_singleton(Engine::Singleton("Second", &second, "Object"));
	EXPECT_TRUE(engine.has_singleton("First"));
	EXPECT_FALSE(engine.has_singleton("first"));
	EXPECT_EQ(engine.get_singleton_object("First"), &first);
	EXPECT_EQ(engine.get_singleton_object("Second"), &second);
	EXPECT_EQ(names(), (std::vector<std::string>{ "First", "Second" }));

	List<Engine::Singleton> list;
	list.push_back(Engine::Singleton("Existing"));
	engine.get_singletons(&list);
	ASSERT_EQ(list.size(), 3);
	// Appended after what the caller had, as copies with all their fields.
	EXPECT_EQ(utf8(list.front()->get().name), "Existing");
	const Engine::Singleton &s = list.back()->get();
	EXPECT_EQ(s.ptr, &second);
	EXPECT_EQ(utf8(s.class_name), "Object");
	EXPECT_FALSE(s.user_created);
	EXPECT_FALSE(s.editor_only);
}

TEST_F(EngineSingletonTest, DuplicateNameIsRefusedAndFirstObjectKept) {
	engine.add_singleton(Engine::Singleton("Dup", &first));
	ErrorCapture capture;
	engine.add_singleton(Engine::Singleton("Dup", &second));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "add_singleton");
	EXPECT_EQ(capture.last().error, "Condition \"singleton_ptrs.has(p_singleton.name)\" is true.");
	EXPECT_EQ(capture.last().message, "Can't register singleton 'Dup' because it already exists.");
	EXPECT_EQ(engine.get_singleton_object("Dup"), &first);
	EXPECT_EQ(names(), (std::vector<std::string>{ "Dup" }));
}

TEST_F(EngineSingletonTest, RemoveKeepsTheOthersInOrder) {
	engine.add_singleton(Engine::Singleton("A", &first));
	engine.add_singleton(Engine::Singleton("B", &second));
	engine.add_singleton(Engine::Singleton("C", &third));
	engine.remove_singleton("B");
	EXPECT_FALSE(engine.has_singleton("B"));
	EXPECT_EQ(names(), (std::vector<std::string>{ "A", "C" }));
	// The name is free again and goes to the end.
	engine.add_singleton(Engine::Singleton("B", &third));
	EXPECT_EQ(names(), (std::vector<std::string>{ "A", "C", "B" }));
	EXPECT_EQ(engine.get_singleton_object("B"), &third);
	// The object itself is left alone.
	EXPECT_EQ(second.get_class(), "Object");
}

TEST_F(EngineSingletonTest, FlagQueries) {
	Engine::Singleton user("User", &first);
	user.user_created = true;
	Engine::Singleton editor("Editor", &second);
	editor.editor_only = true;
	engine.add_singleton(user);
	engine.add_singleton(editor);
	engine.add_singleton(Engine::Singleton("Plain", &third));
	EXPECT_TRUE(engine.is_singleton_user_created("User"));
	EXPECT_FALSE(engine.is_singleton_editor_only("User"));
	EXPECT_FALSE(engine.is_singleton_user_created("Editor"));
	EXPECT_TRUE(engine.is_singleton_editor_only("Editor"));
	EXPECT_FALSE(engine.is_singleton_user_created("Plain"));
	EXPECT_FALSE(engine.is_singleton_editor_only("Plain"));
}

TEST_F(EngineSingletonTest, UnknownNamesAreReported) {
	struct Case {
		const char *function;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ "get_singleton_object", "Condition \"!E\" is true. Returning: nullptr", "Failed to retrieve non-existent singleton 'Missing'." },
		{ "is_singleton_user_created", "Condition \"!singleton_ptrs.has(p_name)\" is true. Returning: false", "" },
		{ "is_singleton_editor_only", "Condition \"!singleton_ptrs.has(p_name)\" is true. Returning: false", "" },
		{ "remove_singleton", "Condition \"!singleton_ptrs.has(p_name)\" is true.", "" },
	};
	engine.add_singleton(Engine::Singleton("Present", &first));
	ErrorCapture capture;
	EXPECT_EQ(engine.get_singleton_object("Missing"), nullptr);
	EXPECT_FALSE(engine.is_singleton_user_created("Missing"));
	EXPECT_FALSE(engine.is_singleton_editor_only("Missing"));
	engine.remove_singleton("Missing");
	ASSERT_EQ(capture.count(), 4u);
	for (size_t i = 0; i < 4; i++) {
		EXPECT_EQ(capture.errors[i].function, cases[i].function);
		EXPECT_EQ(capture.errors[i].error, cases[i].error);
		EXPECT_EQ(capture.errors[i].message, cases[i].message);
	}
	EXPECT_EQ(names(), (std::vector<std::string>{ "Present" }));
	EXPECT_FALSE(engine.has_singleton("Missing"));
}

/* Build information */

TEST(EngineBuildInfo, VersionDictionaryOfTheBuild) {
	Engine engine;
	const Dictionary info = engine.get_version_info();
	EXPECT_EQ(keys_of(info), (std::vector<std::string>{ "major", "minor", "patch", "hex", "status", "build", "hash", "timestamp", "string" }));
	EXPECT_EQ(info["major"].get_type(), Variant::INT);
	EXPECT_EQ(info["status"].get_type(), Variant::STRING);
	EXPECT_EQ(info["timestamp"].get_type(), Variant::INT);
	const std::string full = std::to_string((int)info["major"]) + "." + std::to_string((int)info["minor"]) + "." + std::to_string((int)info["patch"]) + "." + utf8(info["status"]) + "." + utf8(info["build"]);
	EXPECT_EQ(full, ZALVO_VERSION_FULL_BUILD);
	EXPECT_EQ((int)info["hex"], ((int)info["major"] << 16) | ((int)info["minor"] << 8) | (int)info["patch"]);
}

TEST(EngineBuildInfo, VersionStringAndHash) {
	struct Case {
		int major, minor, patch;
		const char *hash;
		int hex;
		const char *expected_hash;
		const char *string;
	};
	const Case cases[] = {
		{ 4, 5, 0, "", 0x040500, "unknown", "4.5-stable (custom_build)" },
		{ 4, 5, 2, "0123abcd", 0x040502, "0123abcd", "4.5.2-stable (custom_build)" },
		{ 10, 0, 255, "", 0x0A00FF, "unknown", "10.0.255-stable (custom_build)" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.string);
		const Dictionary info = TestEngine::_make_version_info(c.major, c.minor, c.patch, "stable", "custom_build", c.hash, 1700000000);
		EXPECT_EQ((int)info["hex"], c.hex);
		EXPECT_EQ(utf8(info["hash"]), c.expected_hash);
		EXPECT_EQ(utf8(info["string"]), c.string);
		EXPECT_EQ((int64_t)info["timestamp"], 1700000000);
	}
}

TEST(EngineBuildInfo, AuthorDonorCopyrightAndLicenceShapes) {
	Engine engine;
	const Dictionary authors = engine.get_author_info();
	EXPECT_EQ(keys_of(authors), (std::vector<std::string>{ "lead_developers", "project_managers", "founders", "developers" }));
	const Dictionary donors = engine.get_donor_info();
	EXPECT_EQ(keys_of(donors), (std::vector<std::string>{ "patrons", "platinum_sponsors", "gold_sponsors", "silver_sponsors", "diamond_members", "titanium_members", "platinum_members", "gold_members" }));
	for (const Dictionary &dict : { authors, donors }) {
		const Array values = dict.values();
		for (int i = 0; i < values.size(); i++) {
			ASSERT_EQ(values[i].get_type(), Variant::ARRAY);
			const Array names = values[i];
			for (int j = 0; j < names.size(); j++) {
				EXPECT_EQ(names[j].get_type(), Variant::STRING);
			}
		}
	}

	const Dictionary licenses = engine.get_license_info();
	const TypedArray<Dictionary> components = engine.get_copyright_info();
	ASSERT_GE(components.size(), 1);
	EXPECT_TRUE(components.is_typed());
	EXPECT_EQ(components.get_typed_builtin(), (uint32_t)Variant::DICTIONARY);
	EXPECT_EQ(utf8(Dictionary(components[0])["name"]), "Zalvo Engine");
	for (int i = 0; i < components.size(); i++) {
		const Dictionary component = components[i];
		EXPECT_EQ(keys_of(component), (std::vector<std::string>{ "name", "parts" }));
		const Array parts = component["parts"];
		ASSERT_GE(parts.size(), 1);
		for (int j = 0; j < parts.size(); j++) {
			const Dictionary part = parts[j];
			EXPECT_EQ(keys_of(part), (std::vector<std::string>{ "files", "copyright", "license" }));
			EXPECT_EQ(part["files"].get_type(), Variant::ARRAY);
			EXPECT_EQ(part["copyright"].get_type(), Variant::ARRAY);
			// Every licence a component names has its text.
			EXPECT_TRUE(licenses.has(part["license"])) << utf8(part["license"]);
		}
	}
	const String text = engine.get_license_text();
	EXPECT_TRUE(text.begins_with("Copyright (c) "));
	EXPECT_TRUE(text.contains(String(licenses["Expat"])));
}

/* Script-facing Engine */

class CoreBindEngineTest : public testing::Test {
protected:
	TestEngine *engine = nullptr;
	CoreBind::Engine *bind = nullptr;
	Object os_object;

	void SetUp() override {
		if (!ClassDB::class_exists("Engine")) {
			ClassDB::register_class<CoreBind::Engine>();
		}
		engine = new TestEngine;
		bind = memnew(CoreBind::Engine);
		engine->add_singleton(Engine::Singleton("Engine", bind));
		engine->add_singleton(Engine::Singleton("OS", &os_object));
	}
	void TearDown() override {
		memdelete(bind);
		delete engine;
	}

	std::vector<std::string> singleton_list() {
		const Vector<String> list = bind->get_singleton_list();
		std::vector<std::string> out;
		for (const String &s : list) {
			out.push_back(utf8(s));
		}
		return out;
	}
};

TEST_F(CoreBindEngineTest, ClassPointerFollowsTheInstance) {
	EXPECT_EQ(CoreBind::Engine::get_singleton(), bind);
	EXPECT_EQ(utf8(bind->get_class()), "Engine");
}

TEST_F(CoreBindEngineTest, MethodsAreBoundInOrderWithTheirConstMarks) {
	struct Case {
		const char *name;
		bool is_const;
		int arguments;
	};
	const Case cases[] = {
		{ "set_physics_ticks_per_second", false, 1 },
		{ "get_physics_ticks_per_second", true, 0 },
		{ "set_max_physics_steps_per_frame", false, 1 },
		{ "get_max_physics_steps_per_frame", true, 0 },
		{ "set_physics_jitter_fix", false, 1 },
		{ "get_physics_jitter_fix", true, 0 },
		{ "get_physics_interpolation_fraction", true, 0 },
		{ "set_max_fps", false, 1 },
		{ "get_max_fps", true, 0 },
		{ "set_time_scale", false, 1 },
		{ "get_time_scale", false, 0 },
		{ "get_frames_drawn", false, 0 },
		{ "get_frames_per_second", true, 0 },
		{ "get_physics_frames", true, 0 },
		{ "get_process_frames", true, 0 },
		{ "get_main_loop", true, 0 },
		{ "get_version_info", true, 0 },
		{ "get_author_info", true, 0 },
		{ "get_copyright_info", true, 0 },
		{ "get_donor_info", true, 0 },
		{ "get_license_info", true, 0 },
		{ "get_license_text", true, 0 },
		{ "get_architecture_name", true, 0 },
		{ "is_in_physics_frame", true, 0 },
		{ "has_singleton", true, 1 },
		{ "get_singleton", true, 1 },
		{ "register_singleton", false, 2 },
		{ "unregister_singleton", false, 1 },
		{ "get_singleton_list", true, 0 },
		{ "register_script_language", false, 1 },
		{ "unregister_script_language", false, 1 },
		{ "get_script_language_count", false, 0 },
		{ "get_script_language", true, 1 },
		{ "capture_script_backtraces", true, 1 },
		{ "is_editor_hint", true, 0 },
		{ "is_embedded_in_editor", true, 0 },
		{ "get_write_movie_path", true, 0 },
		{ "set_print_to_stdout", false, 1 },
		{ "is_printing_to_stdout", true, 0 },
		{ "set_print_error_messages", false, 1 },
		{ "is_printing_error_messages", true, 0 },
	};
	List<MethodInfo> methods;
	ClassDB::get_method_list("Engine", &methods, true);
	ASSERT_EQ(methods.size(), (int)(sizeof(cases) / sizeof(cases[0])));
	int i = 0;
	for (const MethodInfo &info : methods) {
		const Case &c = cases[i++];
		SCOPED_TRACE(c.name);
		EXPECT_EQ(utf8(info.name), c.name);
		MethodBind *mb = ClassDB::get_method("Engine", c.name);
		ASSERT_NE(mb, nullptr);
		EXPECT_EQ(mb->is_const(), c.is_const);
		EXPECT_EQ(mb->get_argument_count(), c.arguments);
	}
	EXPECT_EQ(ClassDB::get_method("Engine", "get_singleton_list")->get_argument_type(-1), Variant::PACKED_STRING_ARRAY);
	EXPECT_EQ(ClassDB::get_method("Engine", "get_physics_jitter_fix")->get_argument_type(-1), Variant::FLOAT);
}

TEST_F(CoreBindEngineTest, PropertiesForwardToTheEngine) {
	const char *expected[] = { "print_error_messages", "print_to_stdout", "physics_ticks_per_second", "max_physics_steps_per_frame", "max_fps", "time_scale", "physics_jitter_fix" };
	List<PropertyInfo> props;
	ClassDB::get_property_list("Engine", &props, true);
	std::vector<std::string> names;
	for (const PropertyInfo &p : props) {
		names.push_back(utf8(p.name));
		EXPECT_EQ(p.usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
		EXPECT_EQ(p.hint, PROPERTY_HINT_NONE);
	}
	EXPECT_EQ(names, std::vector<std::string>(std::begin(expected), std::end(expected)));

	bind->set("max_fps", -1);
	EXPECT_EQ((int)bind->get("max_fps"), 0);
	bind->set("physics_ticks_per_second", 120);
	{
		ErrorCapture capture;
		bind->set("physics_ticks_per_second", 0);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, "Engine iterations per second must be greater than 0.");
	}
	EXPECT_EQ((int)bind->get("physics_ticks_per_second"), 120);
	bind->set("physics_jitter_fix", -3.0);
	EXPECT_EQ((double)bind->get("physics_jitter_fix"), 0.0);
}

TEST_F(CoreBindEngineTest, TimeScaleReadsZeroWhileFrozen) {
	bind->set("time_scale", 2.0);
	engine->set_time_scale_frozen(true);
	EXPECT_EQ((double)bind->get("time_scale"), 0.0);
	EXPECT_EQ(engine->get_time_scale(), 2.0);
	engine->set_time_scale_frozen(false);
	EXPECT_EQ((double)bind->get("time_scale"), 2.0);
}

TEST_F(CoreBindEngineTest, FramesDrawnWrapsToA32BitInt) {
	engine->set_counters(0x80000000ull + 1, 0x100000000ull, 3, true, 1, 0.75, 0, 0);
	EXPECT_EQ(bind->get_frames_drawn(), INT32_MIN + 1);
	EXPECT_EQ((int64_t)bind->call("get_frames_drawn"), (int64_t)INT32_MIN + 1);
	EXPECT_EQ((int64_t)bind->call("get_physics_frames"), 0x100000000ll);
	EXPECT_EQ((int64_t)bind->call("get_process_frames"), 3);
	EXPECT_TRUE((bool)bind->call("is_in_physics_frame"));
	EXPECT_EQ((double)bind->call("get_physics_interpolation_fraction"), 0.75);
}

TEST_F(CoreBindEngineTest, RegisterAndUnregisterScriptSingletons) {
	Object custom;
	bind->register_singleton("MySingleton", &custom);
	EXPECT_TRUE(bind->has_singleton("MySingleton"));
	EXPECT_EQ(bind->get_singleton_object("MySingleton"), &custom);
	EXPECT_EQ(singleton_list(), (std::vector<std::string>{ "Engine", "OS", "MySingleton" }));
	EXPECT_TRUE(engine->is_singleton_user_created("MySingleton"));
	List<Engine::Singleton> list;
	engine->get_singletons(&list);
	EXPECT_EQ(utf8(list.back()->get().class_name), "MySingleton");

	bind->unregister_singleton("MySingleton");
	EXPECT_FALSE(bind->has_singleton("MySingleton"));
	EXPECT_EQ(singleton_list(), (std::vector<std::string>{ "Engine", "OS" }));
	EXPECT_EQ(custom.get_class(), "Object");

	// Through the bound method as scripts call it.
	bind->call("register_singleton", StringName("_Other1"), &custom);
	EXPECT_EQ((Object *)bind->call("get_singleton", StringName("_Other1")), &custom);
}

TEST_F(CoreBindEngineTest, SingletonRegistrationErrors) {
	struct Case {
		const char *name;
		bool unregister;
		const char *function;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ "", false, "register_singleton", "Condition \"!String(p_name).is_valid_ascii_identifier()\" is true.", "Singleton name is not a valid identifier: ''." },
		{ "1st", false, "register_singleton", "Condition \"!String(p_name).is_valid_ascii_identifier()\" is true.", "Singleton name is not a valid identifier: '1st'." },
		{ "with space", false, "register_singleton", "Condition \"!String(p_name).is_valid_ascii_identifier()\" is true.", "Singleton name is not a valid identifier: 'with space'." },
		{ "Ünïcode", false, "register_singleton", "Condition \"!String(p_name).is_valid_ascii_identifier()\" is true.", "Singleton name is not a valid identifier: 'Ünïcode'." },
		{ "Engine", false, "register_singleton", "Condition \"has_singleton(p_name)\" is true.", "Singleton already registered: 'Engine'." },
		{ "Nowhere", true, "unregister_singleton", "Condition \"!has_singleton(p_name)\" is true.", "Attempt to remove unregistered singleton: 'Nowhere'." },
		{ "OS", true, "unregister_singleton", "Condition \"!::Engine::get_singleton()->is_singleton_user_created(p_name)\" is true.", "Attempt to remove non-user created singleton: 'OS'." },
	};
	Object custom;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		const StringName name = StringName(String::utf8(c.name));
		if (c.unregister) {
			bind->unregister_singleton(name);
		} else {
			bind->register_singleton(name, &custom);
		}
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().function, c.function);
		EXPECT_EQ(capture.last().file, "core/core_bind_engine.cpp");
		EXPECT_EQ(capture.last().error, c.error);
		EXPECT_EQ(capture.last().message, c.message);
	}
	EXPECT_EQ(singleton_list(), (std::vector<std::string>{ "Engine", "OS" }));
	EXPECT_EQ(engine->get_singleton_object("Engine"), bind);
	EXPECT_EQ(engine->get_singleton_object("OS"), &os_object);
}

TEST_F(CoreBindEngineTest, ScriptLanguageCallsForwardToTheRegistry) {
	const int count = (int)bind->call("get_script_language_count");
	EXPECT_EQ(count, ScriptLanguageRegistry::get_language_count());
	{
		ErrorCapture capture;
		EXPECT_EQ((int)bind->register_script_language(nullptr), (int)ERR_INVALID_PARAMETER);
		EXPECT_EQ(bind->get_script_language(count), nullptr);
		EXPECT_EQ(bind->get_script_language(-1), nullptr);
		ASSERT_EQ(capture.count(), 3u);
		EXPECT_EQ(capture.errors[0].error, "Parameter \"p_language\" is null.");
		EXPECT_EQ(capture.errors[1].message, "");
	}
	EXPECT_EQ((int)bind->unregister_script_language(nullptr), (int)ERR_DOES_NOT_EXIST);
	EXPECT_EQ(ScriptLanguageRegistry::get_language_count(), count);

	// Before the languages start there is nothing to capture, but the array is still typed.
	if (!ScriptLanguageRegistry::are_languages_ready()) {
		const Array backtraces = bind->call("capture_script_backtraces");
		EXPECT_TRUE(backtraces.is_empty());
		EXPECT_TRUE(backtraces.is_typed());
		EXPECT_EQ(backtraces.get_typed_builtin(), (uint32_t)Variant::OBJECT);
		EXPECT_EQ(utf8(backtraces.get_typed_class_name()), "ScriptBacktrace");
	}
	EXPECT_EQ(ClassDB::get_method("Engine", "capture_script_backtraces")->get_default_argument_count(), 1);
}

TEST_F(CoreBindEngineTest, ForwardedReads) {
	EXPECT_FALSE((bool)bind->call("is_editor_hint"));
	engine->set_embedded_in_editor(true);
	EXPECT_TRUE((bool)bind->call("is_embedded_in_editor"));
	engine->set_write_movie_path("out.png");
	EXPECT_EQ(utf8(bind->call("get_write_movie_path")), "out.png");
	EXPECT_EQ(utf8(bind->call("get_architecture_name")), "x86_64");
	EXPECT_EQ(Dictionary(bind->call("get_version_info")), engine->get_version_info());
	EXPECT_EQ(bind->call("get_main_loop").get_type(), Variant::OBJECT);
	EXPECT_EQ((Object *)bind->call("get_main_loop"), nullptr);
}

} // namespace
