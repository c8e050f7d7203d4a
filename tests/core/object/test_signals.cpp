#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

class SigBind : public MethodBind {
public:
	typedef Variant (*Function)(Object *p_object, const Variant **p_args, int p_argcount);

private:
	Function function;

public:
	Variant call(Object *p_object, const Variant **p_args, int p_argcount, Callable::CallError &r_error) const override {
		if (p_argcount > get_argument_count()) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
			r_error.expected = get_argument_count();
			return Variant();
		}
		r_error.error = Callable::CallError::CALL_OK;
		return function(p_object, p_args, p_argcount);
	}

	SigBind(const char *p_name, int p_max_args, Function p_function) :
			function(p_function) {
		set_name(p_name);
		set_argument_count(p_max_args);
	}
};

class SigSource;

std::atomic<int> concurrent_calls = 0;

// Receives signals; each handler records its name and arguments.
class SigReceiver : public Object {
	ZVCLASS(SigReceiver, Object);

protected:
	static void _bind_methods();

public:
	std::vector<std::string> calls;
	Object *to_free = nullptr;
	SigSource *reemit = nullptr;
};

// Emits the class signal "pinged" (one int) besides any user signals.
class SigSource : public Object {
	ZVCLASS(SigSource, Object);

protected:
	static void _bind_methods() {
		ClassDB::add_signal(get_class_static(), MethodInfo("pinged", PropertyInfo(Variant::INT, "value")));
	}
};

class SigCountedSource : public RefCounted {
	ZVCLASS(SigCountedSource, RefCounted);

protected:
	static void _bind_methods() {
		ClassDB::add_signal(get_class_static(), MethodInfo("pinged"));
	}

public:
	static inline int destroyed = 0;
	~SigCountedSource() { destroyed++; }
};

std::string text_of(const String &p_text) {
	return p_text.utf8().get_data();
}

std::string describe(const char *p_name, const Variant **p_args, int p_argcount) {
	std::string text = p_name;
	for (int i = 0; i < p_argcount; i++) {
		text += ":" + std::string(String(*p_args[i]).utf8().get_data());
	}
	return text;
}

void SigReceiver::_bind_methods() {
	ClassDB::bind_method_custom(get_class_static(), memnew(SigBind("on_a", 3, [](Object *p_object, const Variant **p_args, int p_argcount) -> Variant {
		static_cast<SigReceiver *>(p_object)->calls.push_back(describe("a", p_args, p_argcount));
		return Variant();
	})));
	ClassDB::bind_method_custom(get_class_static(), memnew(SigBind("on_b", 3, [](Object *p_object, const Variant **p_args, int p_argcount) -> Variant {
		static_cast<SigReceiver *>(p_object)->calls.push_back(describe("b", p_args, p_argcount));
		return Variant();
	})));
	ClassDB::bind_method_custom(get_class_static(), memnew(SigBind("on_free", 3, [](Object *p_object, const Variant **, int) -> Variant {
		SigReceiver *self = static_cast<SigReceiver *>(p_object);
		self->calls.push_back("free");
		Object *victim = self->to_free;
		self->to_free = nullptr;
		memdelete(victim);
		return Variant();
	})));
	ClassDB::bind_method_custom(get_class_static(), memnew(SigBind("on_reemit", 3, [](Object *p_object, const Variant **, int) -> Variant {
		SigReceiver *self = static_cast<SigReceiver *>(p_object);
		self->calls.push_back("reemit");
		if (self->reemit) {
			self->reemit->emit_signal("pinged", 0);
		}
		return Variant();
	})));
	ClassDB::bind_method_custom(get_class_static(), memnew(SigBind("on_count", 3, [](Object *, const Variant **, int) -> Variant {
		concurrent_calls++;
		return Variant();
	})));
	ClassDB::bind_method_custom(get_class_static(), memnew(SigBind("on_strict", 0, [](Object *p_object, const Variant **, int) -> Variant {
		static_cast<SigReceiver *>(p_object)->calls.push_back("strict");
		return Variant();
	})));
}

class SignalsTest : public ::testing::Test {
protected:
	SigSource *source = nullptr;
	SigReceiver *receiver = nullptr;

	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		ClassDB::register_class<SigSource>();
		ClassDB::register_class<SigReceiver>();
		ClassDB::register_class<SigCountedSource>();
		source = memnew(SigSource);
		receiver = memnew(SigReceiver);
	}

	void TearDown() override {
		if (source) {
			memdelete(source);
		}
		if (receiver) {
			memdelete(receiver);
		}
	}

	Callable on(const char *p_method) const { return Callable(receiver, p_method); }
};

TEST_F(SignalsTest, ConnectEmitDisconnect) {
	ASSERT_EQ(source->connect("pinged", on("on_a")), OK);
	EXPECT_TRUE(source->is_connected("pinged", on("on_a")));
	EXPECT_TRUE(source->has_connections("pinged"));

	EXPECT_EQ(source->emit_signal("pinged", 5), OK);
	EXPECT_EQ(receiver->calls, std::vector<std::string>({ "a:5" }));

	List<Object::Connection> incoming;
	receiver->list_incoming_connections(&incoming);
	ASSERT_EQ(incoming.size(), 1);
	EXPECT_EQ(incoming.front()->get().signal.get_name(), StringName("pinged"));

	source->disconnect("pinged", on("on_a"));
	EXPECT_FALSE(source->is_connected("pinged", on("on_a")));
	// A class signal without connections has no entry any more.
	EXPECT_EQ(source->emit_signal("pinged", 6), ERR_UNAVAILABLE);
	EXPECT_EQ(receiver->calls.size(), 1u);
	incoming.clear();
	receiver->list_incoming_connections(&incoming);
	EXPECT_EQ(incoming.size(), 0);
}

TEST_F(SignalsTest, DuplicateAndReferenceCountedConnections) {
	ASSERT_EQ(source->connect("pinged", on("on_a")), OK);
	{
		ErrorCapture capture;
		EXPECT_EQ(source->connect("pinged", on("on_a")), ERR_INVALID_PARAMETER);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, "Signal 'pinged' is already connected to given callable 'SigReceiver::on_a' in that object.");
	}
	source->disconnect("pinged", on("on_a"));

	ASSERT_EQ(source->connect("pinged", on("on_b"), Object::CONNECT_REFERENCE_COUNTED), OK);
	ASSERT_EQ(source->connect("pinged", on("on_b"), Object::CONNECT_REFERENCE_COUNTED), OK);
	source->disconnect("pinged", on("on_b"));
	EXPECT_TRUE(source->is_connected("pinged", on("on_b")));
	source->disconnect("pinged", on("on_b"));
	EXPECT_FALSE(source->is_connected("pinged", on("on_b")));
}

TEST_F(SignalsTest, BoundArgumentsDoNotMakeANewConnection) {
	ASSERT_EQ(source->connect("pinged", on("on_a").bind(1)), OK);
	ErrorCapture capture;
	EXPECT_EQ(source->connect("pinged", on("on_a").bind(2)), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(source->is_connected("pinged", on("on_a")));
	source->emit_signal("pinged", 9);
	EXPECT_EQ(receiver->calls, std::vector<std::string>({ "a:9:1" }));
}

struct ConnectFailure {
	const char *signal;
	int callable_kind; // 0 null, 1 freed object, 2 undeclared signal
	const char *message;
};

TEST_F(SignalsTest, ConnectFailures) {
	Object *gone = memnew(Object);
	const Callable stale(gone, "whatever");
	memdelete(gone);

	const ConnectFailure cases[] = {
		{ "pinged", 0, "Cannot connect to 'pinged': the provided callable is null." },
		{ "pinged", 1, "Cannot connect to 'pinged' to callable 'null::whatever': the callable object is null." },
		{ "nothing", 2, "In Object of type 'SigSource': Attempt to connect nonexistent signal 'nothing' to callable 'SigReceiver::on_a'." },
	};
	for (const ConnectFailure &c : cases) {
		SCOPED_TRACE(c.message);
		ErrorCapture capture;
		const Callable callable = c.callable_kind == 0 ? Callable() : (c.callable_kind == 1 ? stale : on("on_a"));
		EXPECT_EQ(source->connect(c.signal, callable), ERR_INVALID_PARAMETER);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, c.message);
	}
	EXPECT_FALSE(source->has_connections("pinged"));
}

TEST_F(SignalsTest, DisconnectAndQueryFailures) {
	ErrorCapture capture;
	EXPECT_FALSE(source->_disconnect("pinged", Callable()));
	EXPECT_EQ(capture.last().message, "Cannot disconnect from 'pinged': the provided callable is null.");

	EXPECT_FALSE(source->_disconnect("pinged", on("on_a")));
	EXPECT_EQ(capture.last().message, "Attempt to disconnect a nonexistent connection from '" + text_of(source->to_string()) + "'. Signal: 'pinged', callable: 'SigReceiver::on_a'.");

	EXPECT_FALSE(source->_disconnect("nothing", on("on_a")));
	EXPECT_EQ(capture.last().message, "Disconnecting nonexistent signal 'nothing' in '" + text_of(source->to_string()) + "'.");

	source->connect("pinged", on("on_a"));
	EXPECT_FALSE(source->_disconnect("pinged", on("on_b")));
	EXPECT_EQ(capture.last().error, "Condition \"!s->slot_map.has(*p_callable.get_base_comparator())\" is true. Returning: false");

	capture.clear();
	EXPECT_FALSE(source->is_connected("nothing", on("on_a")));
	EXPECT_EQ(capture.last().message, "Nonexistent signal: 'nothing'.");
	EXPECT_FALSE(source->has_connections("nothing"));
	EXPECT_EQ(capture.last().message, "Nonexistent signal: 'nothing'.");
	EXPECT_FALSE(source->is_connected("pinged", Callable()));
	EXPECT_EQ(capture.last().message, "Cannot determine if connected to 'pinged': the provided callable is null.");
	EXPECT_EQ(capture.count(), 3u);
}

TEST_F(SignalsTest, OrderWithManyConnections) {
	// More than the five copies kept on the stack.
	std::vector<SigReceiver *> receivers;
	for (int i = 0; i < 6; i++) {
		receivers.push_back(memnew(SigReceiver));
		source->connect("pinged", Callable(receivers.back(), "on_a").bind(i));
	}
	source->emit_signal("pinged", 1);
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(receivers[i]->calls, std::vector<std::string>({ "a:1:" + std::to_string(i) }));
	}
	List<Object::Connection> conns;
	source->get_signal_connection_list("pinged", &conns);
	ASSERT_EQ(conns.size(), 6);
	int i = 0;
	for (const Object::Connection &c : conns) {
		EXPECT_EQ(c.callable.get_object(), receivers[i++]);
	}
	for (SigReceiver *r : receivers) {
		memdelete(r);
	}
	EXPECT_FALSE(source->has_connections("pinged"));
}

TEST_F(SignalsTest, OneShotIsRemovedBeforeHandlersRun) {
	receiver->reemit = source;
	source->connect("pinged", on("on_reemit"), Object::CONNECT_ONE_SHOT);
	source->emit_signal("pinged", 1);
	EXPECT_EQ(receiver->calls, std::vector<std::string>({ "reemit" }));
	EXPECT_FALSE(source->is_connected("pinged", on("on_reemit")));
}

TEST_F(SignalsTest, UserSignals) {
	EXPECT_EQ(source->emit_signal("custom"), ERR_UNAVAILABLE);
	source->add_user_signal(MethodInfo("custom"));
	EXPECT_TRUE(source->has_user_signal("custom"));
	EXPECT_TRUE(source->has_signal("custom"));
	EXPECT_TRUE(source->has_signal("pinged"));
	EXPECT_TRUE(source->has_signal("script_changed"));
	EXPECT_FALSE(source->has_user_signal("pinged"));
	EXPECT_EQ(source->emit_signal("custom"), OK); // Declared: entry exists without connections.

	source->connect("custom", on("on_a"));
	source->disconnect("custom", on("on_a"));
	EXPECT_TRUE(source->has_user_signal("custom")); // User signals keep their entry.

	List<MethodInfo> signals;
	source->get_signal_list(&signals);
	ASSERT_EQ(signals.size(), 4); // pinged, script_changed, property_list_changed, custom
	EXPECT_EQ(signals.front()->get().name, "pinged");
	EXPECT_EQ(signals.back()->get().name, "custom");

	ErrorCapture capture;
	source->add_user_signal(MethodInfo(""));
	EXPECT_EQ(capture.last().message, "Signal name cannot be empty.");
	source->add_user_signal(MethodInfo("pinged"));
	EXPECT_EQ(capture.last().message, "User signal's name conflicts with a built-in signal of 'SigSource'.");
	source->add_user_signal(MethodInfo("custom"));
	EXPECT_EQ(capture.last().message, "Trying to add already existing signal 'custom'.");
	source->_remove_user_signal("custom");
	EXPECT_EQ(capture.last().message, "Signal is not removable (not added with add_user_signal).");
	source->_remove_user_signal("missing");
	EXPECT_EQ(capture.last().message, "Provided signal does not exist.");
	EXPECT_EQ(capture.count(), 5u);
}

TEST_F(SignalsTest, ScriptFacingUserSignalIsRemovable) {
	Array args;
	Dictionary arg;
	arg["name"] = "damage";
	arg["type"] = int(Variant::INT);
	args.push_back(arg);
	source->_add_user_signal("hit", args);

	List<MethodInfo> signals;
	source->get_signal_list(&signals);
	const MethodInfo &hit = signals.back()->get();
	EXPECT_EQ(hit.name, "hit");
	ASSERT_EQ(hit.args.size(), 1);
	EXPECT_EQ(hit.args[0].name, "damage");
	EXPECT_EQ(hit.args[0].type, Variant::INT);

	source->connect("hit", on("on_a"));
	List<Object::Connection> incoming;
	receiver->list_incoming_connections(&incoming);
	EXPECT_EQ(incoming.size(), 1);

	ErrorCapture capture;
	source->_remove_user_signal("hit");
	EXPECT_TRUE(capture.empty());
	EXPECT_FALSE(source->has_signal("hit"));
	incoming.clear();
	receiver->list_incoming_connections(&incoming);
	EXPECT_EQ(incoming.size(), 0);
}

TEST_F(SignalsTest, BlockedSignals) {
	source->connect("pinged", on("on_a"));
	source->connect("pinged", on("on_b"), Object::CONNECT_DEFERRED);
	source->set_block_signals(true);
	EXPECT_TRUE(source->is_blocking_signals());
	EXPECT_EQ(source->emit_signal("pinged", 1), ERR_CANT_ACQUIRE_RESOURCE);
	EXPECT_TRUE(receiver->calls.empty());
	source->set_block_signals(false);
	source->disconnect("pinged", on("on_b"));
	EXPECT_EQ(source->emit_signal("pinged", 1), OK);
	EXPECT_EQ(receiver->calls.size(), 1u);
}

TEST_F(SignalsTest, MissingMethodIsSkippedAndFailedCallReported) {
	source->connect("pinged", on("not_a_method")); // Only a missing object is refused.
	source->connect("pinged", on("on_strict"));
	source->connect("pinged", on("on_a"));

	ErrorCapture capture;
	EXPECT_EQ(source->emit_signal("pinged", 3), ERR_METHOD_NOT_FOUND);
	// on_strict takes no argument; the next handler still runs.
	EXPECT_EQ(receiver->calls, std::vector<std::string>({ "a:3" }));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Error calling from signal 'pinged' to callable: 'SigReceiver::on_strict': Method expected 0 argument(s), but called with 1.");
}

TEST_F(SignalsTest, FreeingTargetRemovesConnection) {
	source->connect("pinged", on("on_a"));
	memdelete(receiver);
	receiver = nullptr;
	List<Object::Connection> all;
	source->list_all_connections(&all);
	EXPECT_EQ(all.size(), 0);
	EXPECT_EQ(source->emit_signal("pinged", 1), ERR_UNAVAILABLE);
}

TEST_F(SignalsTest, FreeingSourceRemovesIncomingCopies) {
	source->connect("pinged", on("on_a"), Object::CONNECT_PERSIST);
	EXPECT_EQ(source->count_persistent_connections(), 1);
	memdelete(source);
	source = nullptr;
	List<Object::Connection> incoming;
	receiver->list_incoming_connections(&incoming);
	EXPECT_EQ(incoming.size(), 0);
}

TEST_F(SignalsTest, HandlerFreeingThePlainEmitterIsReported) {
	receiver->to_free = source;
	source->connect("pinged", on("on_free"));
	source->connect("pinged", on("on_a"));
	const ObjectID id = source->get_instance_id();
	ErrorCapture capture;
	source->emit_signal("pinged", 1);
	source = nullptr; // Freed by the handler.
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	// By then the pre-delete step has dropped the cached class name.
	EXPECT_EQ(capture.last().error, "Object '<Object#" + std::to_string((int64_t)(uint64_t)id) + ">' was freed or unreferenced while a signal is being emitted from it. Try connecting to the signal using 'CONNECT_DEFERRED' flag, or use queue_free() to free the object (if this object is a Node) to avoid this error and potential crashes.");
	// The emission stopped touching the freed emitter.
	EXPECT_EQ(receiver->calls, std::vector<std::string>({ "free" }));
}

TEST_F(SignalsTest, ReferenceCountedEmitterSurvivesItsEmission) {
	SigCountedSource::destroyed = 0;
	Ref<SigCountedSource> counted;
	counted.instantiate();
	SigCountedSource *raw = counted.ptr();

	// The handler drops the last outside reference.
	static Ref<SigCountedSource> *holder;
	holder = &counted;
	ClassDB::bind_method_custom(SigReceiver::get_class_static(), memnew(SigBind("on_drop", 3, [](Object *p_object, const Variant **, int) -> Variant {
		static_cast<SigReceiver *>(p_object)->calls.push_back("drop");
		holder->unref();
		return Variant();
	})));

	raw->connect("pinged", on("on_drop"));
	raw->connect("pinged", on("on_a"));
	ErrorCapture capture;
	raw->emit_signal("pinged");
	EXPECT_EQ(receiver->calls, std::vector<std::string>({ "drop", "a" }));
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(SigCountedSource::destroyed, 1);
}

TEST_F(SignalsTest, ScriptFacingEmitAndCall) {
	source->connect("pinged", on("on_a"));
	Callable::CallError ce;

	Object *exposed = source;

	ErrorCapture capture;
	EXPECT_EQ(int(exposed->_emit_signal(nullptr, 0, ce)), int(ERR_INVALID_PARAMETER));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 1);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Error::ERR_INVALID_PARAMETER");

	Variant bad = 3;
	const Variant *bad_args[] = { &bad };
	EXPECT_EQ(int(exposed->_emit_signal(bad_args, 1, ce)), int(ERR_INVALID_PARAMETER));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, int(Variant::STRING_NAME));

	Variant name = "pinged";
	Variant value = 4;
	const Variant *args[] = { &name, &value };
	EXPECT_EQ(int(exposed->_emit_signal(args, 2, ce)), int(OK));
	EXPECT_EQ(receiver->calls, std::vector<std::string>({ "a:4" }));

	capture.clear();
	EXPECT_EQ(exposed->_call_bind(bad_args, 1, ce).get_type(), Variant::NIL);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_TRUE(capture.empty());
}

TEST_F(SignalsTest, ConnectionDictionaryForm) {
	source->connect("pinged", on("on_a"), Object::CONNECT_PERSIST);
	List<Object::Connection> conns;
	source->get_signal_connection_list("pinged", &conns);
	ASSERT_EQ(conns.size(), 1);
	const Variant as_variant = conns.front()->get();
	const Dictionary d = as_variant;
	EXPECT_EQ(d.size(), 3);
	const Object::Connection back(as_variant);
	EXPECT_EQ(back.signal.get_name(), StringName("pinged"));
	EXPECT_EQ(back.callable, on("on_a"));
	EXPECT_EQ(back.flags, uint32_t(Object::CONNECT_PERSIST));
}

TEST_F(SignalsTest, MetadataEmitsPropertyListChanged) {
	source->connect("property_list_changed", on("on_a"));
	source->set("metadata/foo", 5);
	EXPECT_EQ(receiver->calls.size(), 1u);
	source->set_meta("foo", 6); // Replacing never emits.
	source->set_meta("_hidden", 1); // Underscore keys never emit.
	EXPECT_EQ(receiver->calls.size(), 1u);
	source->remove_meta("foo");
	EXPECT_EQ(receiver->calls.size(), 2u);
}

// Connecting, disconnecting and emitting on one object from several threads.
TEST_F(SignalsTest, ConcurrentConnectEmitDisconnect) {
	constexpr int THREADS = 4;
	constexpr int ROUNDS = 300;
	concurrent_calls = 0;
	source->add_user_signal(MethodInfo("tick"));

	// Receivers outlive every emission: another thread may still be calling one that
	// its owner has just disconnected.
	std::vector<SigReceiver *> receivers;
	for (int t = 0; t < THREADS; t++) {
		receivers.push_back(memnew(SigReceiver));
	}

	std::atomic<int> failures = 0;
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([this, &failures, own = receivers[t]]() {
			const Callable callable(own, "on_count");
			for (int r = 0; r < ROUNDS; r++) {
				if (source->connect("tick", callable) != OK) {
					failures++;
				}
				if (source->emit_signal("tick") != OK) {
					failures++;
				}
				if (!source->is_connected("tick", callable)) {
					failures++;
				}
				source->disconnect("tick", callable);
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	for (SigReceiver *r : receivers) {
		memdelete(r);
	}
	EXPECT_EQ(failures.load(), 0);
	// Every emission reached at least the emitting thread's own receiver.
	EXPECT_GE(concurrent_calls.load(), THREADS * ROUNDS);
	EXPECT_FALSE(source->has_connections("tick"));
}

TEST_F(SignalsTest, DeferredConnectionsWaitForTheQueue) {
	MessageQueue queue;
	source->connect("pinged", on("on_a"), Object::CONNECT_DEFERRED);
	source->connect("pinged", on("on_b"));
	EXPECT_EQ(source->emit_signal("pinged", 2), OK);
	EXPECT_EQ(receiver->calls, std::vector<std::string>({ "b:2" }));
	queue.flush();
	EXPECT_EQ(receiver->calls, std::vector<std::string>({ "b:2", "a:2" }));

	// A deferred call whose target is gone by the flush is dropped.
	source->emit_signal("pinged", 3);
	memdelete(receiver);
	receiver = nullptr;
	ErrorCapture capture;
	queue.flush();
	EXPECT_TRUE(capture.empty());
}

TEST_F(SignalsTest, ScriptFacingDeferredCallAndSet) {
	MessageQueue queue;
	Callable::CallError ce;
	Variant method = "on_a";
	Variant value = 7;
	const Variant *args[] = { &method, &value };
	EXPECT_EQ(receiver->_call_deferred_bind(args, 2, ce).get_type(), Variant::NIL);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(receiver->calls.empty());

	receiver->_set_deferred("metadata/later", 4);
	EXPECT_FALSE(receiver->has_meta("later"));

	receiver->_call_deferred_bind(nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);

	queue.flush();
	EXPECT_EQ(receiver->calls, std::vector<std::string>({ "a:7" }));
	EXPECT_EQ(int64_t(receiver->get_meta("later")), 4);
}

} // namespace
