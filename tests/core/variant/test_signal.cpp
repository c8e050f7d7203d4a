#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class VcSignalTestBind : public MethodBind {
public:
	typedef Variant (*Function)(Object *p_object, const Variant **p_args, int p_argcount);

private:
	Function function;

public:
	Variant call(Object *p_object, const Variant **p_args, int p_argcount, Callable::CallError &r_error) const override {
		r_error.error = Callable::CallError::CALL_OK;
		return function(p_object, p_args, p_argcount);
	}

	VcSignalTestBind(const char *p_name, int p_args, Function p_function) :
			function(p_function) {
		set_name(p_name);
		set_argument_count(p_args);
	}
};

std::string text_of(const String &p_text) {
	return p_text.utf8().get_data();
}

// Owns the class signal "hit" (one argument).
class VcSignalSource : public Object {
	ZVCLASS(VcSignalSource, Object);

protected:
	static void _bind_methods() {
		ClassDB::add_signal(get_class_static(), MethodInfo("hit", PropertyInfo(Variant::INT, "damage")));
	}
};

class VcSignalReceiver : public Object {
	ZVCLASS(VcSignalReceiver, Object);

protected:
	static void _bind_methods() {
		ClassDB::bind_method_custom(get_class_static(), memnew(VcSignalTestBind("on_hit", 1, [](Object *p_object, const Variant **p_args, int p_argcount) -> Variant {
			std::string text = "on_hit";
			for (int i = 0; i < p_argcount; i++) {
				text += ":" + text_of(String(*p_args[i]));
			}
			static_cast<VcSignalReceiver *>(p_object)->calls.push_back(text);
			return Variant();
		})));
		ClassDB::bind_method_custom(get_class_static(), memnew(VcSignalTestBind("on_other", 1, [](Object *, const Variant **, int) -> Variant {
			return Variant();
		})));
	}

public:
	std::vector<std::string> calls;
};

class SignalTest : public ::testing::Test {
protected:
	VcSignalSource *source = nullptr;
	VcSignalReceiver *receiver = nullptr;

	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		ClassDB::register_class<VcSignalSource>();
		ClassDB::register_class<VcSignalReceiver>();
		source = memnew(VcSignalSource);
		receiver = memnew(VcSignalReceiver);
	}

	void TearDown() override {
		if (source) {
			memdelete(source);
		}
		if (receiver) {
			memdelete(receiver);
		}
	}
};

TEST_F(SignalTest, Construction) {
	EXPECT_TRUE(Signal().is_null());
	EXPECT_TRUE(Signal(ObjectID(), StringName()).is_null());
	EXPECT_FALSE(Signal(ObjectID(), "hit").is_null());
	EXPECT_FALSE(Signal(ObjectID(uint64_t(5)), StringName()).is_null());

	{
		ErrorCapture capture;
		Signal from_null((const Object *)nullptr, "hit");
		EXPECT_TRUE(from_null.is_null());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Parameter \"p_object\" is null.");
		EXPECT_EQ(capture.last().message, "Object argument to Signal constructor must be non-null.");
	}

	// The name is not tested against the object's signals.
	ErrorCapture capture;
	const Signal any(source, "not_a_signal");
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(any.get_object(), source);
	EXPECT_EQ(any.get_object_id(), source->get_instance_id());
	EXPECT_EQ(any.get_name(), StringName("not_a_signal"));
}

TEST_F(SignalTest, ConnectEmitDisconnectThroughTheValue) {
	const Signal hit(source, "hit");
	const Callable on_hit(receiver, "on_hit");
	EXPECT_FALSE(hit.has_connections());
	ASSERT_EQ(hit.connect(on_hit), OK);
	EXPECT_TRUE(hit.is_connected(on_hit));
	EXPECT_TRUE(hit.has_connections());

	const Variant damage = 12;
	const Variant *args[] = { &damage };
	EXPECT_EQ(hit.emit(args, 1), OK);
	EXPECT_EQ(receiver->calls, std::vector<std::string>({ "on_hit:12" }));

	hit.disconnect(on_hit);
	EXPECT_FALSE(hit.is_connected(on_hit));

	// Refusals of the object come back through the result.
	ErrorCapture capture;
	EXPECT_EQ(Signal(source, "nope").connect(on_hit), ERR_INVALID_PARAMETER);
	EXPECT_FALSE(capture.empty());
}

TEST_F(SignalTest, ConnectionsAsDictionaries) {
	const Signal hit(source, "hit");
	ASSERT_EQ(hit.connect(Callable(receiver, "on_hit")), OK);
	ASSERT_EQ(hit.connect(Callable(receiver, "on_other"), Object::CONNECT_ONE_SHOT), OK);

	const Array connections = hit.get_connections();
	ASSERT_EQ(connections.size(), 2);
	const char *methods[] = { "on_hit", "on_other" };
	const int64_t flags[] = { 0, Object::CONNECT_ONE_SHOT };
	for (int i = 0; i < 2; i++) {
		SCOPED_TRACE(i);
		const Dictionary d = connections[i];
		const Array keys = d.keys();
		ASSERT_EQ(keys.size(), 3);
		EXPECT_EQ(String(keys[0]), "signal");
		EXPECT_EQ(String(keys[1]), "callable");
		EXPECT_EQ(String(keys[2]), "flags");
		EXPECT_EQ(Signal(d["signal"]), hit);
		EXPECT_EQ(Callable(d["callable"]), Callable(receiver, methods[i]));
		EXPECT_EQ(d["flags"].get_type(), Variant::INT);
		EXPECT_EQ(int64_t(d["flags"]), flags[i]);
	}
}

TEST_F(SignalTest, OwnerFreed) {
	const Signal hit(source, "hit");
	memdelete(source);
	source = nullptr;
	const Callable on_hit(receiver, "on_hit");

	ErrorCapture capture;
	EXPECT_EQ(hit.emit(nullptr, 0), ERR_INVALID_DATA);
	EXPECT_TRUE(hit.get_connections().is_empty());
	EXPECT_EQ(text_of(hit), "null::[signal]hit");
	EXPECT_EQ(hit.get_object(), nullptr);
	EXPECT_TRUE(capture.empty());

	EXPECT_EQ(hit.connect(on_hit), ERR_UNCONFIGURED);
	hit.disconnect(on_hit);
	EXPECT_FALSE(hit.is_connected(on_hit));
	EXPECT_FALSE(hit.has_connections());
	ASSERT_EQ(capture.count(), 4u);
	for (const CapturedError &e : capture.errors) {
		EXPECT_EQ(e.error, "Parameter \"obj\" is null.");
		EXPECT_EQ(e.message, "");
	}
}

TEST_F(SignalTest, EqualityAndOrdering) {
	const Signal a(source, "hit");
	const Signal b(source->get_instance_id(), "hit");
	EXPECT_TRUE(a == b);
	EXPECT_FALSE(a != b);
	EXPECT_FALSE(a < b);
	EXPECT_TRUE(a != Signal(source, "other"));
	EXPECT_TRUE(a != Signal(receiver, "hit"));
	EXPECT_TRUE(Signal() == Signal());

	// Object id first (unsigned), then the names' interned records.
	const Signal low(ObjectID(uint64_t(1)), "zzz");
	const Signal high(ObjectID(uint64_t(1) << 63), "aaa");
	EXPECT_TRUE(low < a);
	EXPECT_FALSE(a < low);
	EXPECT_TRUE(a < high);
	const Signal other_name(source, "other");
	EXPECT_NE(a < other_name, other_name < a);
	EXPECT_TRUE(Signal(source, StringName()) < a); // The empty name comes first.
}

TEST_F(SignalTest, TextForm) {
	EXPECT_EQ(text_of(Signal(source, "hit")), "VcSignalSource::[signal]hit");
	EXPECT_EQ(text_of(Signal()), "null::[signal]");
	EXPECT_EQ(text_of(Variant(Signal(source, "hit"))), "VcSignalSource::[signal]hit");
}

} // namespace
