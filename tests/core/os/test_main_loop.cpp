#include "core/os/main_loop.h"

#include "core/object/class_db.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

class MainLoopTest : public testing::Test {
protected:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		MainLoop::initialize_class();
	}
};

TEST_F(MainLoopTest, NotificationConstantsAreRegistered) {
	struct Case {
		const char *name;
		int64_t value;
	};
	const Case cases[] = {
		{ "NOTIFICATION_OS_MEMORY_WARNING", 2009 },
		{ "NOTIFICATION_TRANSLATION_CHANGED", 2010 },
		{ "NOTIFICATION_WM_ABOUT", 2011 },
		{ "NOTIFICATION_CRASH", 2012 },
		{ "NOTIFICATION_OS_IME_UPDATE", 2013 },
		{ "NOTIFICATION_APPLICATION_RESUMED", 2014 },
		{ "NOTIFICATION_APPLICATION_PAUSED", 2015 },
		{ "NOTIFICATION_APPLICATION_FOCUS_IN", 2016 },
		{ "NOTIFICATION_APPLICATION_FOCUS_OUT", 2017 },
		{ "NOTIFICATION_TEXT_SERVER_CHANGED", 2018 },
	};
	for (const Case &c : cases) {
		bool ok = false;
		EXPECT_EQ(ClassDB::get_integer_constant("MainLoop", c.name, &ok), c.value) << c.name;
		EXPECT_TRUE(ok) << c.name;
	}
	EXPECT_EQ(MainLoop::NOTIFICATION_CRASH, 2012);
}

TEST_F(MainLoopTest, PermissionSignalIsRegistered) {
	MethodInfo signal;
	ASSERT_TRUE(ClassDB::get_signal("MainLoop", "on_request_permissions_result", &signal));
	ASSERT_EQ(signal.args.size(), 2);
	EXPECT_EQ(signal.args[0].name, "permission");
	EXPECT_EQ(signal.args[0].type, Variant::STRING);
	EXPECT_EQ(signal.args[1].name, "granted");
	EXPECT_EQ(signal.args[1].type, Variant::BOOL);
}

TEST_F(MainLoopTest, WithoutOverridesEveryStepIsANoOp) {
	MainLoop *loop = memnew(MainLoop);
	ErrorCapture capture;
	loop->initialize();
	for (int frame = 0; frame < 3; frame++) {
		loop->before_physics_step();
		EXPECT_FALSE(loop->physics_process(1.0 / 60.0));
		loop->after_physics_step();
		EXPECT_FALSE(loop->process(1.0 / 60.0));
	}
	loop->finalize();
	EXPECT_EQ(loop->get_script_instance(), nullptr);
	EXPECT_TRUE(capture.empty());
	memdelete(loop);
}

// The scene tree and other native loops drive the engine through the virtuals.
TEST_F(MainLoopTest, NativeSubclassAnswersQuit) {
	struct CountingLoop : public MainLoop {
		int frames = 0;
		bool process(double) override { return ++frames >= 2; }
	};
	CountingLoop *loop = memnew(CountingLoop);
	MainLoop *base = loop;
	EXPECT_FALSE(base->process(0.016));
	EXPECT_TRUE(base->process(0.016));
	EXPECT_FALSE(base->physics_process(0.016));
	memdelete(loop);
}
