#include "core/core_bind_logger.h"
// First: its helpers must not see the other test helpers' overloads.
#include "tests/core/extension/test_zvextension_script_support.h"

#include "core/object/class_db.h"
#include "core/string/print_string.h"
#include "tests/core/object/test_script_language_common.h"
#include "tests/core/os/test_os_double.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

struct LoggedCall {
	std::string logger;
	std::string method;
	std::vector<Variant> args;
};

// A script instance that records the logger calls it is given. Methods outside
// `handled` answer "no such method", as a script that does not define them.
class LogInstance : public TInstance {
public:
	std::string name;
	std::vector<LoggedCall> *calls = nullptr;
	std::vector<std::string> handled = { "_log_error", "_log_message" };
	std::function<void(const LoggedCall &)> on_call;

	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		const std::string method = S(p_method);
		bool known = false;
		for (const std::string &h : handled) {
			known = known || h == method;
		}
		if (!known) {
			r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
			return Variant();
		}
		r_error.error = Callable::CallError::CALL_OK;
		LoggedCall call{ name, method, {} };
		for (int i = 0; i < p_argcount; i++) {
			call.args.push_back(*p_args[i]);
		}
		calls->push_back(call);
		if (on_call) {
			on_call(call);
		}
		return Variant();
	}
};

// A logger written in C++ against the overridable operations.
class NativeLogger : public CoreBind::Logger {
public:
	std::atomic<int> messages = 0;
	std::atomic<int> errors = 0;

	void log_message(const String &, bool) override { messages++; }
	void log_error(const char *, const char *, int, const char *, const char *, bool, ErrorHandlerType, const TypedArray<ScriptBacktrace> &) override { errors++; }
};

class ScriptLoggerTest : public testing::Test {
protected:
	TestOS *engine_os = nullptr;
	CaptureLogger *capture = nullptr;
	CoreBind::OS *os = nullptr;
	std::vector<LoggedCall> calls;
	TLang lang_a{ "LangA", "la", "LangAScript" };
	TLang lang_b{ "LangB", "lb", "LangBScript" };

	void SetUp() override {
		register_script_test_classes();
		if (!ClassDB::class_exists("RefCounted")) {
			ClassDB::register_class<RefCounted>();
		}
		if (!ClassDB::class_exists("Logger")) {
			ClassDB::register_class<CoreBind::Logger>();
		}
		engine_os = new TestOS;
		capture = engine_os->capture();
		os = memnew(CoreBind::OS);
	}

	void TearDown() override {
		if (os) {
			memdelete(os);
		}
		delete engine_os;
	}

	Ref<CoreBind::Logger> make_logger(const std::string &p_name, TLang *p_lang = nullptr, LogInstance **r_instance = nullptr) {
		Ref<CoreBind::Logger> logger;
		logger.instantiate();
		LogInstance *inst = memnew(LogInstance);
		inst->owner = logger.ptr();
		inst->language = p_lang ? p_lang : &lang_a;
		inst->name = p_name;
		inst->calls = &calls;
		logger->set_script_instance(inst);
		if (r_instance) {
			*r_instance = inst;
		}
		return logger;
	}

	std::vector<std::string> receivers(const std::string &p_method) const {
		std::vector<std::string> names;
		for (const LoggedCall &c : calls) {
			if (c.method == p_method) {
				names.push_back(c.logger);
			}
		}
		return names;
	}
};

using Names = std::vector<std::string>;

/* Registering and unregistering */

TEST_F(ScriptLoggerTest, MessagesReachEveryLoggerOnceInOrderOfRegistration) {
	Ref<CoreBind::Logger> first = make_logger("first");
	Ref<CoreBind::Logger> second = make_logger("second");
	os->add_logger(first);
	os->add_logger(second);

	engine_os->print("hello %d", 42);

	// One adapter: a second one would deliver the text twice.
	ASSERT_EQ(receivers("_log_message"), (Names{ "first", "second" }));
	EXPECT_EQ(S(calls[0].args[0]), "hello 42");
	EXPECT_FALSE(bool(calls[0].args[1]));
	EXPECT_EQ(capture->out, "hello 42"); // The engine's own loggers still see it.

	calls.clear();
	os->remove_logger(first);
	engine_os->printerr("oops");
	ASSERT_EQ(receivers("_log_message"), (Names{ "second" }));
	EXPECT_EQ(S(calls[0].args[0]), "oops");
	EXPECT_TRUE(bool(calls[0].args[1]));
}

TEST_F(ScriptLoggerTest, RefusedRegistrationsReportAndChangeNothing) {
	Ref<CoreBind::Logger> logger = make_logger("only");
	Ref<CoreBind::Logger> stranger = make_logger("stranger");
	const Ref<CoreBind::Logger> null_logger;

	struct Case {
		const char *what;
		std::function<void()> act;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ "remove before any add", [&] { os->remove_logger(logger); }, "Condition \"!logger_bind || logger_bind->loggers.find(p_logger) == -1\" is true.", "Could not remove logger, as it hasn't been added." },
		{ "add null", [&] { os->add_logger(null_logger); }, "Condition \"p_logger.is_null()\" is true.", "" },
		{ "first add", [&] { os->add_logger(logger); }, nullptr, nullptr },
		{ "add twice", [&] { os->add_logger(logger); }, "Condition \"logger_bind->loggers.find(p_logger) != -1\" is true.", "Could not add logger, as it has already been added." },
		{ "remove null", [&] { os->remove_logger(null_logger); }, "Condition \"p_logger.is_null()\" is true.", "" },
		{ "remove one never added", [&] { os->remove_logger(stranger); }, "Condition \"!logger_bind || logger_bind->loggers.find(p_logger) == -1\" is true.", "Could not remove logger, as it hasn't been added." },
		{ "first remove", [&] { os->remove_logger(logger); }, nullptr, nullptr },
		{ "remove twice", [&] { os->remove_logger(logger); }, "Condition \"!logger_bind || logger_bind->loggers.find(p_logger) == -1\" is true.", "Could not remove logger, as it hasn't been added." },
	};

	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ErrorCapture errors;
		c.act();
		if (!c.error) {
			EXPECT_TRUE(errors.empty());
			continue;
		}
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.last().error, c.error);
		EXPECT_EQ(errors.last().message, c.message);
	}

	// Between the single add and remove the logger was listed once.
	calls.clear();
	os->add_logger(logger);
	{
		ErrorCapture errors;
		os->add_logger(logger);
	}
	calls.clear();
	engine_os->print("x");
	EXPECT_EQ(receivers("_log_message"), (Names{ "only" }));
}

TEST_F(ScriptLoggerTest, ErrorReportsAboutTheListReachTheOtherLoggers) {
	Ref<CoreBind::Logger> logger = make_logger("watcher");
	os->add_logger(logger);
	ErrorCapture errors;
	os->add_logger(logger);

	ASSERT_EQ(receivers("_log_error"), (Names{ "watcher" }));
	EXPECT_EQ(S(calls.back().args[4]), "Could not add logger, as it has already been added.");
}

/* What the loggers receive */

class ScriptLoggerLengthTest : public ScriptLoggerTest, public testing::WithParamInterface<int> {};

TEST_P(ScriptLoggerLengthTest, LongMessagesArriveWhole) {
	Ref<CoreBind::Logger> logger = make_logger("long");
	os->add_logger(logger);

	std::string text;
	for (int i = 0; i < GetParam(); i++) {
		text.push_back(char('a' + i % 26));
	}
	engine_os->print("%s", text.c_str());

	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(S(calls[0].args[0]), text);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ScriptLoggerLengthTest, testing::Values(0, 1023, 1024, 2000, 70000));

TEST_F(ScriptLoggerTest, MessagesAreDecodedAsUtf8) {
	Ref<CoreBind::Logger> logger = make_logger("utf8");
	os->add_logger(logger);
	engine_os->print("%s", "gr\xc3\xbc\xc3\x9f \xe2\x82\xac");
	ASSERT_EQ(calls.size(), 1u);
	const String got = calls[0].args[0];
	ASSERT_EQ(got.length(), 6);
	EXPECT_EQ(got[2], U'\u00fc');
	EXPECT_EQ(got[5], U'\u20ac');
}

TEST_F(ScriptLoggerTest, PrintSwitchesFilterEachKind) {
	Ref<CoreBind::Logger> logger = make_logger("filtered");
	os->add_logger(logger);

	set_print_line_enabled(false);
	engine_os->print("ordinary");
	engine_os->printerr("to stderr");
	set_print_line_enabled(true);
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(S(calls[0].args[0]), "to stderr");

	calls.clear();
	set_print_error_enabled(false);
	engine_os->printerr("hidden");
	engine_os->print_error("f", "file.cpp", 1, "code", "why");
	engine_os->print("visible");
	set_print_error_enabled(true);
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].method, "_log_message");
	EXPECT_EQ(S(calls[0].args[0]), "visible");
}

TEST_F(ScriptLoggerTest, ErrorsArriveWithEveryArgumentAndTheirKind) {
	Ref<CoreBind::Logger> logger = make_logger("errors");
	os->add_logger(logger);

	const ErrorHandlerType kinds[] = { ERR_HANDLER_ERROR, ERR_HANDLER_WARNING, ERR_HANDLER_SCRIPT, ERR_HANDLER_SHADER };
	const CoreBind::Logger::ErrorType expected[] = { CoreBind::Logger::ERROR_TYPE_ERROR, CoreBind::Logger::ERROR_TYPE_WARNING, CoreBind::Logger::ERROR_TYPE_SCRIPT, CoreBind::Logger::ERROR_TYPE_SHADER };
	for (int i = 0; i < 4; i++) {
		SCOPED_TRACE(i);
		calls.clear();
		engine_os->print_error("f\xc3\xbcnc", "dir/file.cpp", 77 + i, "x < y", "too big", i % 2 == 1, kinds[i]);
		ASSERT_EQ(calls.size(), 1u);
		const LoggedCall &c = calls[0];
		EXPECT_EQ(c.method, "_log_error");
		ASSERT_EQ(c.args.size(), 8u);
		EXPECT_EQ(String(c.args[0]), String::utf8("f\xc3\xbcnc"));
		EXPECT_EQ(S(c.args[1]), "dir/file.cpp");
		EXPECT_EQ(c.args[2].get_type(), Variant::INT);
		EXPECT_EQ(int(c.args[2]), 77 + i);
		EXPECT_EQ(S(c.args[3]), "x < y");
		EXPECT_EQ(S(c.args[4]), "too big");
		EXPECT_EQ(c.args[5].get_type(), Variant::BOOL);
		EXPECT_EQ(bool(c.args[5]), i % 2 == 1);
		EXPECT_EQ(int(c.args[6]), int(expected[i]));
		ASSERT_EQ(c.args[7].get_type(), Variant::ARRAY);
		const Array backtraces = c.args[7];
		EXPECT_TRUE(backtraces.is_empty());
		EXPECT_EQ(backtraces.get_typed_builtin(), uint32_t(Variant::OBJECT));
		EXPECT_EQ(backtraces.get_typed_class_name(), StringName("ScriptBacktrace"));
	}
}

TEST_F(ScriptLoggerTest, BacktracesArriveInOrder) {
	Ref<CoreBind::Logger> logger = make_logger("traces");
	os->add_logger(logger);
	Ref<ScriptBacktrace> one;
	one.instantiate();
	Ref<ScriptBacktrace> two;
	two.instantiate();
	Vector<Ref<ScriptBacktrace>> traces;
	traces.push_back(one);
	traces.push_back(two);

	engine_os->print_error("f", "file", 1, "code", "why", false, ERR_HANDLER_SCRIPT, traces);

	ASSERT_EQ(calls.size(), 1u);
	const Array got = calls[0].args[7];
	ASSERT_EQ(got.size(), 2);
	EXPECT_EQ(Object::cast_to<ScriptBacktrace>(got[0]), one.ptr());
	EXPECT_EQ(Object::cast_to<ScriptBacktrace>(got[1]), two.ptr());
}

TEST_F(ScriptLoggerTest, ReportedErrorsReachTheLoggersThroughTheErrorFrontEnd) {
	Ref<CoreBind::Logger> logger = make_logger("front");
	os->add_logger(logger);
	{
		ErrorCapture errors;
		ERR_PRINT("something failed");
	}
	ASSERT_EQ(receivers("_log_error"), (Names{ "front" }));
	// A report without a separate message carries its text as the code.
	EXPECT_EQ(S(calls[0].args[3]), "something failed");
	EXPECT_EQ(S(calls[0].args[4]), "");
	EXPECT_EQ(int(calls[0].args[6]), int(CoreBind::Logger::ERROR_TYPE_ERROR));
}

TEST_F(ScriptLoggerTest, LoggerWithOnlyMessageHandlerIgnoresErrors) {
	LogInstance *inst = nullptr;
	Ref<CoreBind::Logger> logger = make_logger("messages only", nullptr, &inst);
	inst->handled = { "_log_message" };
	os->add_logger(logger);

	ErrorCapture errors;
	engine_os->print_error("f", "file", 1, "code", "why");
	engine_os->print("text");

	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].method, "_log_message");
	EXPECT_TRUE(errors.empty());
}

TEST_F(ScriptLoggerTest, BaseLoggerWithoutScriptDoesNothing) {
	Ref<CoreBind::Logger> plain;
	plain.instantiate();
	os->add_logger(plain);
	ErrorCapture errors;
	engine_os->print("text");
	engine_os->print_error("f", "file", 1, "code", "why");
	EXPECT_TRUE(errors.empty());
	EXPECT_EQ(capture->out, "text");
}

TEST_F(ScriptLoggerTest, NativeSubclassReceivesThroughTheVirtualOperations) {
	Ref<NativeLogger> native;
	native.instantiate();
	os->add_logger(native);
	engine_os->print("a");
	engine_os->printerr("b");
	engine_os->print_error("f", "file", 1, "code", "why");
	EXPECT_EQ(native->messages.load(), 2);
	EXPECT_EQ(native->errors.load(), 1);
}

/* Re-entry */

TEST_F(ScriptLoggerTest, PrintingFromALoggerDoesNotRecurse) {
	LogInstance *inst = nullptr;
	Ref<CoreBind::Logger> logger = make_logger("printer", nullptr, &inst);
	inst->on_call = [](const LoggedCall &) { print_line("nested"); };
	os->add_logger(logger);

	testing::internal::CaptureStdout();
	print_line("outer");
	const std::string out = testing::internal::GetCapturedStdout();

	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(S(calls[0].args[0]), "outer\n");
	EXPECT_EQ(out, "While attempting to print a message, another message was printed:\nnested\n");
	EXPECT_EQ(capture->out, "outer\n");
}

TEST_F(ScriptLoggerTest, ChangingTheListFromACallbackKeepsTheDeliveryInProgress) {
	LogInstance *inst = nullptr;
	Ref<CoreBind::Logger> first = make_logger("first", nullptr, &inst);
	Ref<CoreBind::Logger> second = make_logger("second");
	Ref<CoreBind::Logger> third = make_logger("third");
	os->add_logger(first);
	os->add_logger(second);
	bool done = false;
	inst->on_call = [&](const LoggedCall &) {
		if (done) {
			return;
		}
		done = true;
		os->add_logger(third);
		os->remove_logger(first);
	};

	engine_os->print("one");
	EXPECT_EQ(receivers("_log_message"), (Names{ "first", "second" }));

	calls.clear();
	engine_os->print("two");
	EXPECT_EQ(receivers("_log_message"), (Names{ "second", "third" }));
}

/* Lifetime */

TEST_F(ScriptLoggerTest, ShutdownOfALanguageDropsOnlyItsLoggers) {
	Ref<CoreBind::Logger> a1 = make_logger("a1", &lang_a);
	Ref<CoreBind::Logger> b1 = make_logger("b1", &lang_b);
	Ref<CoreBind::Logger> a2 = make_logger("a2", &lang_a);
	Ref<NativeLogger> native;
	native.instantiate();
	os->add_logger(a1);
	os->add_logger(b1);
	os->add_logger(native);
	os->add_logger(a2);

	const ObjectID a1_id = a1->get_instance_id();
	a1.unref(); // The list now holds the only reference.

	os->remove_loggers_of_language(&lang_a);

	EXPECT_EQ(ObjectDB::get_instance(a1_id), nullptr); // Released with the list's reference.
	engine_os->print("after");
	EXPECT_EQ(receivers("_log_message"), (Names{ "b1" }));
	EXPECT_EQ(native->messages.load(), 1);

	// a2 left the list too: it can no longer be removed.
	ErrorCapture errors;
	os->remove_logger(a2);
	EXPECT_EQ(errors.count(), 1u);
}

TEST_F(ScriptLoggerTest, LanguageShutdownBeforeAnyLoggerIsHarmless) {
	ErrorCapture errors;
	os->remove_loggers_of_language(&lang_a);
	EXPECT_TRUE(errors.empty());
}

TEST_F(ScriptLoggerTest, DestroyingTheWrapperReleasesTheLoggersButKeepsTheAdapter) {
	Ref<CoreBind::Logger> kept = make_logger("kept");
	Ref<CoreBind::Logger> dropped = make_logger("dropped");
	os->add_logger(kept);
	os->add_logger(dropped);
	const ObjectID dropped_id = dropped->get_instance_id();
	dropped.unref();

	memdelete(os);
	os = nullptr;

	EXPECT_EQ(ObjectDB::get_instance(dropped_id), nullptr);
	EXPECT_EQ(kept->get_reference_count(), 1);
	engine_os->print("later");
	EXPECT_TRUE(calls.empty());
	EXPECT_EQ(capture->out, "later");
}

TEST_F(ScriptLoggerTest, ConcurrentPrintsWhileTheListChanges) {
	Ref<NativeLogger> steady;
	steady.instantiate();
	os->add_logger(steady);

	constexpr int thread_count = 4;
	constexpr int prints = 200;
	std::vector<std::thread> threads;
	for (int t = 0; t < thread_count; t++) {
		threads.emplace_back([this] {
			for (int i = 0; i < prints; i++) {
				engine_os->print("tick");
			}
		});
	}
	for (int i = 0; i < 200; i++) {
		Ref<NativeLogger> transient;
		transient.instantiate();
		os->add_logger(transient);
		os->remove_logger(transient);
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(steady->messages.load(), thread_count * prints);
}

/* Registration with the class database */

TEST_F(ScriptLoggerTest, ClassOffersTheErrorTypes) {
	EXPECT_EQ(ClassDB::get_parent_class("Logger"), StringName("RefCounted"));
	EXPECT_TRUE(ClassDB::can_instantiate("Logger"));
	EXPECT_TRUE(ClassDB::has_enum("Logger", "ErrorType"));

	const struct {
		const char *name;
		int64_t value;
	} constants[] = {
		{ "ERROR_TYPE_ERROR", 0 },
		{ "ERROR_TYPE_WARNING", 1 },
		{ "ERROR_TYPE_SCRIPT", 2 },
		{ "ERROR_TYPE_SHADER", 3 },
	};
	for (const auto &c : constants) {
		SCOPED_TRACE(c.name);
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("Logger", c.name, &found), c.value);
		EXPECT_TRUE(found);
		EXPECT_EQ(ClassDB::get_integer_constant_enum("Logger", c.name), StringName("ErrorType"));
	}
}

/* Loggers from a native extension */

std::vector<std::string> ext_logger_log;

class ExtensionLoggerTest : public zvscript_test::ScriptExtensionFixture {
protected:
	zvscript_test::FakeClass *ext = nullptr;

	void SetUp() override {
		ScriptExtensionFixture::SetUp();
		ClassDB::register_class<CoreBind::Logger>();
		ext = &new_class("TestExtLogger", "Logger");
		register_class(*ext);
		ext_logger_log.clear();
	}

	Ref<CoreBind::Logger> make() { return Ref<CoreBind::Logger>(Object::cast_to<CoreBind::Logger>(ClassDB::instantiate(ext->name))); }
};

TEST_F(ExtensionLoggerTest, ReportsReachTheExtensionInTheirEncoding) {
	using namespace zvscript_test;
	ext->impls["_log_error"] = [](void *, const void *const *p_args, void *) {
		const TypedArray<ScriptBacktrace> &traces = arg<TypedArray<ScriptBacktrace>>(p_args, 7);
		ext_logger_log.push_back(vformat("error %s|%s|%d|%s|%s|%s|%d|%d|%s", arg<String>(p_args, 0), arg<String>(p_args, 1), arg_int(p_args, 2),
				arg<String>(p_args, 3), arg<String>(p_args, 4), arg_bool(p_args, 5), arg_int(p_args, 6), traces.size(), traces.get_typed_class_name())
						.utf8()
						.get_data());
	};
	ext->impls["_log_message"] = [](void *, const void *const *p_args, void *) {
		ext_logger_log.push_back(vformat("message %s|%s", arg<String>(p_args, 0), arg_bool(p_args, 1)).utf8().get_data());
	};
	Ref<CoreBind::Logger> logger = make();
	ASSERT_TRUE(logger.is_valid());
	struct Case {
		ErrorHandlerType type;
		const char *function;
		const char *expected;
	};
	const Case cases[] = {
		{ ERR_HANDLER_ERROR, "f", "error f|a.cpp|12|cond|why|true|0|0|ScriptBacktrace" },
		{ ERR_HANDLER_SHADER, nullptr, "error |a.cpp|12|cond|why|true|3|0|ScriptBacktrace" },
	};
	for (const Case &c : cases) {
		logger->log_error(c.function, "a.cpp", 12, "cond", "why", true, c.type, TypedArray<ScriptBacktrace>());
		EXPECT_EQ(ext_logger_log.back(), c.expected);
	}
	logger->log_message(String::utf8("héllo"), false);
	logger->log_message("bad", true);
	EXPECT_EQ(ext_logger_log.size(), 4u);
	EXPECT_EQ(ext_logger_log[2], "message héllo|false");
	EXPECT_EQ(ext_logger_log[3], "message bad|true");

	// Looked up once per instance; the error type is a plain 32-bit number in the signature.
	ASSERT_EQ(ext->lookups.size(), 2u);
	const PropertyInfo s(Variant::STRING, String());
	const PropertyInfo i(Variant::INT, String());
	const PropertyInfo b(Variant::BOOL, String());
	MethodInfo log_error("_log_error", s, s, i, s, s, b, i, PropertyInfo(Variant::ARRAY, String(), PROPERTY_HINT_ARRAY_TYPE, "ScriptBacktrace"));
	MethodInfo log_message("_log_message", s, b);
	for (const auto &l : ext->lookups) {
		EXPECT_EQ(l.second, (l.first == "_log_error" ? log_error : log_message).get_compatibility_hash()) << l.first;
	}
}

TEST_F(ExtensionLoggerTest, ScriptInstanceAnswersFirst) {
	ext->impls["_log_message"] = [](void *, const void *const *, void *) { ext_logger_log.push_back("ext message"); };
	ext->impls["_log_error"] = [](void *, const void *const *, void *) { ext_logger_log.push_back("ext error"); };
	Ref<CoreBind::Logger> logger = make();
	std::vector<LoggedCall> calls;
	LogInstance *inst = memnew(LogInstance);
	inst->owner = logger.ptr();
	inst->calls = &calls;
	inst->handled = { "_log_message" };
	logger->set_script_instance(inst);

	logger->log_message("m", false);
	logger->log_error("f", "a.cpp", 1, "c", "r", false, ERR_HANDLER_WARNING, TypedArray<ScriptBacktrace>());
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].method, "_log_message");
	EXPECT_EQ(ext_logger_log, std::vector<std::string>({ "ext error" }));
	logger->set_script_instance(nullptr);
}

} // namespace
