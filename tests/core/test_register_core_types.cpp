#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "core/input/input_map.h"
#include "core/io/ip.h"
#include "core/object/class_db.h"
#include "core/register_core_types.h"
#include "core/string/translation_server.h"
#include "core/variant/variant.h"

#include "tests/core/os/test_os_double.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string names_of(const List<Engine::Singleton> &p_list) {
	std::string out;
	for (const Engine::Singleton &s : p_list) {
		out += (out.empty() ? "" : ",") + std::string(String(s.name).utf8().get_data());
	}
	return out;
}

// The engine's start-up order of the core steps, run in a fresh process (the shared test
// set-up already made the tables these steps create).
int run_core_start_up_and_shut_down() {
	Variant::unregister_types();
	StringName::teardown();

	int failures = 0;
	auto check = [&](bool p_ok, const char *p_what) {
		if (!p_ok) {
			fprintf(stderr, "FAILED: %s\n", p_what);
			failures++;
		}
	};

	TestOS os;
	Engine *engine = memnew(Engine);
	register_core_types();
	InputMap *input_map = memnew(InputMap);
	ProjectSettings *settings = memnew(ProjectSettings);
	define_core_settings();
	register_base_singletons();
	start_core_extensions();

	List<Engine::Singleton> singletons;
	engine->get_singletons(&singletons);
	check(names_of(singletons) == "Engine,ProjectSettings,OS,Time", "base singletons in order");

	TranslationServer *translation_server = memnew(TranslationServer);
	Input *input = memnew(Input);
	register_core_singletons();
	singletons.clear();
	engine->get_singletons(&singletons);
	check(names_of(singletons) == "Engine,ProjectSettings,OS,Time,IP,Geometry2D,Geometry3D,ResourceLoader,ResourceSaver,ClassDB,Marshalls,TranslationServer,Input,InputMap,EngineDebugger,ZVExtensionManager,ResourceUID,WorkerThreadPool", "core singletons in order");

	check(ClassDB::class_exists("Script") && !ClassDB::can_instantiate("Script"), "Script is abstract");
	check(!ClassDB::can_instantiate("FileAccess") && !ClassDB::can_instantiate("ResourceUID"), "abstract classes have no creation function");
	check(ClassDB::is_virtual("MissingResource") && ClassDB::is_virtual("Logger"), "MissingResource and Logger are virtual");
	check(ClassDB::can_instantiate("JSON") && ClassDB::can_instantiate("Translation"), "plain classes instantiate");
	check(ClassDB::class_exists("Expression") && ClassDB::class_exists("TranslationServer"), "singleton classes registered");
	check(!ClassDB::can_instantiate("InputEvent") && ClassDB::can_instantiate("InputEventKey"), "input events registered");
	check(ClassDB::is_virtual("ScriptExtension") && ClassDB::is_virtual("ScriptLanguageExtension"), "script extension classes are virtual");
	check(ClassDB::can_instantiate("Image") && ClassDB::can_instantiate("EngineProfiler"), "image and profiler registered");
	check(ClassDB::class_exists("StreamPeerTCP") && ClassDB::class_exists("DTLSServer") && ClassDB::class_exists("HTTPClient"), "networking registered");
	// No platform IP implementation in this process: the singleton stays null.
	check(IP::get_singleton() == nullptr && engine->has_singleton("IP"), "IP published even when null");
	check(input_map->has_action("ui_accept") == false && settings->has_setting("input/ui_accept"), "built-in actions are settings");

	bool found_restart = false;
	List<PropertyInfo> props;
	settings->get_property_list(&props);
	for (const PropertyInfo &p : props) {
		const bool restart = (p.usage & PROPERTY_USAGE_RESTART_IF_CHANGED) != 0;
		if (p.name == "network/limits/packet_peer_stream/max_buffer_po2") {
			found_restart = restart;
		} else if (p.name == "network/limits/tcp/connect_timeout_seconds" || p.name == "threading/worker_pool/max_threads") {
			check(!restart, "other core settings need no restart");
		}
	}
	check(found_restart, "max_buffer_po2 needs a restart");
	check(int(GLOBAL_GET("network/limits/tcp/connect_timeout_seconds")) == 30, "connect timeout default");
	check(double(GLOBAL_GET("threading/worker_pool/low_priority_thread_ratio")) == 0.3, "low priority ratio default");

	stop_core_extensions();
	memdelete(input);
	memdelete(translation_server);
	memdelete(settings);
	memdelete(input_map);
	memdelete(engine);
	unregister_core_types();
	return failures;
}

} // namespace

TEST(CoreRegistrationDeathTest, StartUpPublishesTheCoreAndShutDownReleasesIt) {
	EXPECT_EXIT(
			{
				const int failures = run_core_start_up_and_shut_down();
				fflush(stderr);
				_exit(failures);
			},
			::testing::ExitedWithCode(0), "");
}
