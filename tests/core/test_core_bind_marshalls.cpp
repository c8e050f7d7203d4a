#include "core/core_bind.h"

#include "core/io/marshalls.h"
#include "core/object/class_db.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

std::string text_of(const String &p_text) {
	return p_text.utf8().get_data();
}

class CbmStored : public Object {
	ZVCLASS(CbmStored, Object);

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_value", "value"), &CbmStored::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &CbmStored::get_value);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
	}

public:
	int64_t value = 0;
	void set_value(int64_t p_value) { value = p_value; }
	int64_t get_value() const { return value; }
};

class CoreBindMarshalls : public ::testing::Test {
protected:
	CoreBind::Marshalls *m = nullptr;

	void SetUp() override {
		static std::once_flag once;
		std::call_once(once, [] {
			ClassDB::register_class<CoreBind::Marshalls>();
			ClassDB::register_class<CbmStored>();
			ClassDB::register_class<EncodedObjectAsID>();
		});
		m = memnew(CoreBind::Marshalls);
	}
	void TearDown() override { memdelete(m); }

	Variant call(const char *p_method, std::initializer_list<Variant> p_args) {
		std::vector<Variant> args(p_args);
		std::vector<const Variant *> ptrs;
		for (const Variant &arg : args) {
			ptrs.push_back(&arg);
		}
		Callable::CallError ce;
		const Variant ret = m->callp(p_method, ptrs.empty() ? nullptr : ptrs.data(), int(ptrs.size()), ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
		return ret;
	}
};

PackedByteArray bytes(std::initializer_list<uint8_t> p_bytes) {
	PackedByteArray ret;
	for (uint8_t b : p_bytes) {
		ret.push_back(b);
	}
	return ret;
}

TEST_F(CoreBindMarshalls, RawRoundTripsAndKnownTexts) {
	struct Case {
		PackedByteArray raw;
		const char *text;
	};
	const Case cases[] = {
		{ bytes({ 'f' }), "Zg==" },
		{ bytes({ 'f', 'o' }), "Zm8=" },
		{ bytes({ 'f', 'o', 'o' }), "Zm9v" },
		{ bytes({ 0, 255, 128, 7 }), "AP+ABw==" },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(text_of(call("raw_to_base64", { c.raw })), c.text);
		EXPECT_EQ(PackedByteArray(call("base64_to_raw", { c.text })), c.raw) << c.text;
		EXPECT_TRUE(capture.empty()) << c.text;
	}
}

TEST_F(CoreBindMarshalls, EmptyInputs) {
	{
		ErrorCapture capture;
		EXPECT_EQ(text_of(call("raw_to_base64", { PackedByteArray() })), "");
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().function, "raw_to_base64");
		EXPECT_EQ(capture.last().error, "Condition \"ret.is_empty()\" is true. Returning: ret");
		EXPECT_TRUE(capture.last().message.empty());
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(text_of(call("utf8_to_base64", { "" })), "");
		EXPECT_EQ(text_of(call("base64_to_utf8", { "" })), "");
		EXPECT_TRUE(PackedByteArray(call("base64_to_raw", { "" })).is_empty());
		EXPECT_TRUE(capture.empty());
	}
	{
		// Zero bytes reach the value decoder, which refuses them.
		ErrorCapture capture;
		EXPECT_EQ(call("base64_to_variant", { "" }).get_type(), Variant::NIL);
		ASSERT_GE(capture.count(), 2u);
		EXPECT_EQ(capture.last().function, "base64_to_variant");
		EXPECT_EQ(capture.last().error, "Condition \"err != OK\" is true. Returning: Variant()");
		EXPECT_EQ(capture.last().message, "Error when trying to decode Variant.");
	}
}

TEST_F(CoreBindMarshalls, BadBase64IsReportedPerMethod) {
	struct Case {
		const char *method;
		const char *error;
	};
	const Case cases[] = {
		{ "base64_to_raw", "Condition \"CryptoCore::b64_decode(&w[0], buf.size(), &arr_len, (unsigned char *)cstr.get_data(), strlen) != OK\" is true. Returning: Vector<uint8_t>()" },
		{ "base64_to_utf8", "Condition \"CryptoCore::b64_decode(&w[0], buf.size(), &len, (unsigned char *)cstr.get_data(), strlen) != OK\" is true. Returning: String()" },
		{ "base64_to_variant", "Condition \"CryptoCore::b64_decode(&w[0], buf.size(), &len, (unsigned char *)cstr.get_data(), strlen) != OK\" is true. Returning: Variant()" },
	};
	for (const Case &c : cases) {
		for (const char *text : { "Zm9v!!!!", "Z===", "Zm=v" }) {
			ErrorCapture capture;
			const Variant ret = call(c.method, { text });
			EXPECT_TRUE(ret.get_type() == Variant::NIL || !ret.booleanize()) << c.method << " " << text;
			ASSERT_EQ(capture.count(), 1u) << c.method << " " << text;
			EXPECT_EQ(capture.last().function, c.method);
			EXPECT_EQ(capture.last().error, c.error);
		}
	}
}

TEST_F(CoreBindMarshalls, NonAsciiTextBecomesSpacesAndFails) {
	// The character turns into a space inside the text, which the decoder refuses.
	ErrorCapture capture;
	EXPECT_TRUE(PackedByteArray(call("base64_to_raw", { String::utf8("Z\xc3\xa9m9v") })).is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "base64_to_raw");
}

TEST_F(CoreBindMarshalls, Utf8RoundTrips) {
	for (const char *text : { "hello", "caf\xc3\xa9 \xe2\x82\xac", "a" }) {
		const String s = String::utf8(text);
		const String b64 = call("utf8_to_base64", { s });
		EXPECT_FALSE(b64.is_empty());
		EXPECT_EQ(text_of(call("base64_to_utf8", { b64 })), text);
	}
	EXPECT_EQ(text_of(call("utf8_to_base64", { "foo" })), "Zm9v");

	// A leading byte-order mark is lost on the way back.
	const String with_bom = String::chr(0xFEFF) + "x";
	EXPECT_EQ(text_of(call("base64_to_utf8", { call("utf8_to_base64", { with_bom }) })), "x");

	// Text stops at a zero byte: "ab\0cd".
	const String b64 = call("raw_to_base64", { bytes({ 'a', 'b', 0, 'c', 'd' }) });
	EXPECT_EQ(text_of(call("base64_to_utf8", { b64 })), "ab");
}

TEST_F(CoreBindMarshalls, UnpaddedTextThatFillsTheBufferIsSafe) {
	// Seven characters without padding decode to five bytes, the whole buffer.
	ErrorCapture capture;
	const String ret = call("base64_to_utf8", { "Zm9vYmE" });
	if (capture.empty()) {
		EXPECT_EQ(text_of(ret), "fooba");
	} else {
		EXPECT_EQ(text_of(ret), "");
	}
}

TEST_F(CoreBindMarshalls, VariantRoundTrips) {
	Array arr;
	arr.push_back(1);
	arr.push_back("two");
	const Variant values[] = { Variant(), Variant(int64_t(-7)), Variant("text"), Variant(arr), Variant(Vector3(1, 2, 3)) };
	for (const Variant &v : values) {
		ErrorCapture capture;
		const String b64 = call("variant_to_base64", { v });
		EXPECT_FALSE(b64.is_empty());
		EXPECT_TRUE(call("base64_to_variant", { b64 }) == v) << text_of(v.stringify());
		EXPECT_TRUE(capture.empty());
	}
	// Null is four zero bytes.
	EXPECT_EQ(text_of(call("variant_to_base64", { Variant() })), "AAAAAA==");
}

TEST_F(CoreBindMarshalls, ObjectsNeedFullEncodingAndPermission) {
	CbmStored *obj = memnew(CbmStored);
	obj->value = 5;

	// Without full objects: the identifier only, decoded without permission.
	const String as_id = call("variant_to_base64", { obj });
	const Variant id_value = call("base64_to_variant", { as_id });
	Ref<EncodedObjectAsID> encoded = id_value;
	ASSERT_TRUE(encoded.is_valid());
	EXPECT_EQ(encoded->get_object_id(), obj->get_instance_id());

	// With full objects: refused unless allowed.
	const String full = call("variant_to_base64", { obj, true });
	{
		ErrorCapture capture;
		EXPECT_EQ(call("base64_to_variant", { full }).get_type(), Variant::NIL);
		ASSERT_GE(capture.count(), 2u);
		EXPECT_EQ(capture.last().message, "Error when trying to decode Variant.");
	}
	const Variant copy = call("base64_to_variant", { full, true });
	Object *decoded = copy;
	ASSERT_NE(decoded, nullptr);
	EXPECT_EQ(text_of(decoded->get_class()), "CbmStored");
	EXPECT_EQ(Object::cast_to<CbmStored>(decoded)->value, 5);
	memdelete(decoded);
	memdelete(obj);
}

TEST_F(CoreBindMarshalls, RegistrationShape) {
	List<MethodInfo> methods;
	ClassDB::get_method_list("Marshalls", &methods, true);
	std::vector<std::string> names;
	for (const MethodInfo &mi : methods) {
		names.push_back(text_of(mi.name));
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "variant_to_base64", "base64_to_variant", "raw_to_base64", "base64_to_raw", "utf8_to_base64", "base64_to_utf8" }));
	EXPECT_EQ(bool(ClassDB::get_method("Marshalls", "variant_to_base64")->get_default_argument(1)), false);
	EXPECT_EQ(CoreBind::Marshalls::get_singleton(), m);
}

} // namespace
