#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/variant/variant_parser.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string utf8(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// A reference-counted class with one stored property and one that is not stored.
class VPCounted : public RefCounted {
	ZVCLASS(VPCounted, RefCounted);

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (p_name == StringName("value")) {
			value = p_value;
			return true;
		}
		if (p_name == StringName("transient")) {
			transient = p_value;
			return true;
		}
		return false;
	}
	bool _get(const StringName &p_name, Variant &r_value) const {
		if (p_name == StringName("value")) {
			r_value = value;
			return true;
		}
		if (p_name == StringName("transient")) {
			r_value = transient;
			return true;
		}
		return false;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const {
		p_list->push_back(PropertyInfo(Variant::NIL, "value"));
		p_list->push_back(PropertyInfo(Variant::INT, "transient", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR));
	}

public:
	Variant value;
	Variant transient = 7;
};

// A plain object: the reader hands it out raw, and must not leak it when reading fails.
class VPPlain : public Object {
	ZVCLASS(VPPlain, Object);

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (p_name == StringName("n")) {
			n = p_value;
			return true;
		}
		return false;
	}

public:
	int64_t n = 0;
};

// The resource the callbacks hand out and the writer references.
class VPResource : public Resource {
	ZVCLASS(VPResource, Resource);

public:
	Variant value;
};

// What the resource callbacks saw and what they answer.
struct CallbackState {
	Error answer = OK;
	int calls = 0;
	String last_argument;
	bool give_resource = true;
};

Error read_reference_argument(CallbackState *p_state, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &r_line, String &r_err_str) {
	p_state->calls++;
	VariantParser::Token token;
	VariantParser::get_token(p_stream, token, r_line, r_err_str);
	if (token.kind != VariantParser::TOKEN_STRING) {
		r_err_str = "Expected string in callback";
		return ERR_PARSE_ERROR;
	}
	p_state->last_argument = token.value;
	VariantParser::get_token(p_stream, token, r_line, r_err_str);
	if (token.kind != VariantParser::TOKEN_PAREN_CLOSE) {
		r_err_str = "Expected ')' in callback";
		return ERR_PARSE_ERROR;
	}
	if (p_state->give_resource) {
		Ref<VPResource> res;
		res.instantiate();
		res->value = p_state->last_argument;
		r_res = res;
	}
	if (p_state->answer != OK) {
		r_err_str = "callback failed";
	}
	return p_state->answer;
}

Error on_resource(void *p_ud, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &r_line, String &r_err_str) {
	return read_reference_argument(static_cast<CallbackState *>(p_ud), p_stream, r_res, r_line, r_err_str);
}

class VariantParserObjectTest : public ::testing::Test {
protected:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		ClassDB::register_class<VPCounted>();
		ClassDB::register_class<VPPlain>();
		ClassDB::register_class<VPResource>();
	}

	static Error parse(const String &p_text, Variant &r_value, String &r_error, VariantParser::ResourceCallbacks *p_callbacks = nullptr) {
		VariantParser::StreamString stream(p_text);
		int line = 1;
		return VariantParser::read_variant(&stream, r_value, r_error, line, p_callbacks);
	}

	static Variant parse_ok(const String &p_text, VariantParser::ResourceCallbacks *p_callbacks = nullptr) {
		Variant value;
		String error;
		EXPECT_EQ(parse(p_text, value, error, p_callbacks), OK) << utf8(p_text) << " -> " << utf8(error);
		return value;
	}

	static void expect_error(const String &p_text, Error p_code, const std::string &p_message, VariantParser::ResourceCallbacks *p_callbacks = nullptr) {
		Variant value = 5;
		String error;
		EXPECT_EQ(parse(p_text, value, error, p_callbacks), p_code) << utf8(p_text);
		EXPECT_EQ(utf8(error), p_message) << utf8(p_text);
		EXPECT_EQ(value, Variant(5)) << utf8(p_text);
	}
};

/* Objects */

TEST_F(VariantParserObjectTest, ObjectFormCreatesAndSetsProperties) {
	const Variant v = parse_ok("Object(VPCounted,\"value\":Vector2(1, 2),\"unknown\":3,)");
	VPCounted *obj = Object::cast_to<VPCounted>(v.get_validated_object());
	ASSERT_NE(obj, nullptr);
	EXPECT_EQ(obj->value, Variant(Vector2(1, 2)));
	// The value holds the only reference.
	EXPECT_EQ(obj->get_reference_count(), 1);

	const Variant empty = parse_ok("Object(VPCounted,)");
	ASSERT_NE(Object::cast_to<VPCounted>(empty.get_validated_object()), nullptr);
}

TEST_F(VariantParserObjectTest, PlainObjectIsHandedOut) {
	const Variant v = parse_ok("Object(VPPlain,\"n\":4)");
	VPPlain *obj = Object::cast_to<VPPlain>(v.get_validated_object());
	ASSERT_NE(obj, nullptr);
	EXPECT_EQ(obj->n, 4);
	memdelete(obj);
}

TEST_F(VariantParserObjectTest, ObjectErrors) {
	struct Case {
		const char *text;
		Error code;
		const char *message;
	};
	const Case cases[] = {
		{ "Object VPCounted", ERR_PARSE_ERROR, "Expected '('" },
		{ "Object(1)", ERR_PARSE_ERROR, "Expected identifier with type of object" },
		{ "Object(NoSuchClass, )", ERR_PARSE_ERROR, "Can't instantiate Object() of type 'NoSuchClass'" },
		{ "Object(VPCounted)", ERR_PARSE_ERROR, "Expected ',' after object type" },
		{ "Object(VPCounted, value: 1)", ERR_PARSE_ERROR, "Expected property name as string" },
		{ "Object(VPCounted, \"value\" 1)", ERR_PARSE_ERROR, "Expected ':'" },
		{ "Object(VPCounted, \"value\": 1 \"x\": 2)", ERR_PARSE_ERROR, "Expected '}' or ','" },
		{ "Object(VPCounted, \"value\": )", ERR_PARSE_ERROR, "Expected value, got '')''" },
		{ "Object(VPCounted, \"value\": 1", ERR_FILE_CORRUPT, "Unexpected EOF while parsing Object()" },
		{ "Object(VPCounted, $", ERR_PARSE_ERROR, "Unexpected character" },
		// Plain instances are released when reading fails after their creation.
		{ "Object(VPPlain, \"n\": 1", ERR_FILE_CORRUPT, "Unexpected EOF while parsing Object()" },
		{ "Object(VPPlain)", ERR_PARSE_ERROR, "Expected ',' after object type" },
	};
	for (const Case &c : cases) {
		expect_error(c.text, c.code, c.message);
	}
}

TEST_F(VariantParserObjectTest, WriterWritesObjectsGenerically) {
	Ref<VPCounted> obj;
	obj.instantiate();
	obj->value = "v";
	obj->transient = 99;
	String text;
	ASSERT_EQ(VariantWriter::write_to_string(Variant(obj.ptr()), text), OK);
	EXPECT_EQ(utf8(text), "Object(VPCounted,\"value\":\"v\",\"script\":null)\n");

	// Reading it back makes a new instance with the stored property.
	const Variant back = parse_ok(text);
	VPCounted *copy = Object::cast_to<VPCounted>(back.get_validated_object());
	ASSERT_NE(copy, nullptr);
	EXPECT_NE(copy, obj.ptr());
	EXPECT_EQ(copy->value, Variant("v"));
	EXPECT_EQ(copy->transient, Variant(7));
}

TEST_F(VariantParserObjectTest, WriterCutsObjectsTooDeep) {
	Ref<VPCounted> obj;
	obj.instantiate();
	ErrorCapture capture;
	String text;
	ASSERT_EQ(VariantWriter::write(Variant(obj.ptr()), [](void *p_ud, const String &p_piece) { *static_cast<String *>(p_ud) += p_piece; }, &text, nullptr, nullptr, 101), OK);
	EXPECT_EQ(utf8(text), "null");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Max recursion reached");
}

TEST_F(VariantParserObjectTest, FreedObjectIsWrittenAsNull) {
	VPPlain *plain = memnew(VPPlain);
	const Variant v = plain;
	memdelete(plain);
	String text;
	ASSERT_EQ(VariantWriter::write_to_string(v, text), OK);
	EXPECT_EQ(utf8(text), "null");
}

/* Resource references */

TEST_F(VariantParserObjectTest, ReferencesWithoutCallbacks) {
	struct Case {
		const char *text;
		const char *message;
	};
	const Case cases[] = {
		{ "Resource \"a\"", "Expected '('" },
		{ "Resource(1)", "Expected string as argument for Resource()" },
		{ "Resource(\"res://a\", 1)", "Expected string in Resource reference" },
		{ "Resource(\"uid://a\", \"uid://b\")", "Two uid:// paths in one Resource reference" },
		{ "Resource(\"res://a\", \"res://b\")", "Two non-uid paths in one Resource reference" },
		{ "Resource(\"res://missing.zres\")", "Can't load resource at path: res://missing.zres with uid: " },
		{ "Resource(\"uid://abc\", \"res://m.zres\")", "Can't load resource at path: res://m.zres with uid: uid://abc" },
		{ "Resource(\"res://m.zres\", \"uid://abc\")", "Can't load resource at path: res://m.zres with uid: uid://abc" },
		{ "SubResource(\"res://m.zres\")", "Can't load resource at path: res://m.zres with uid: " },
		{ "ExtResource(\"res://m.zres\")", "Can't load resource at path: res://m.zres with uid: " },
	};
	for (const Case &c : cases) {
		expect_error(c.text, ERR_PARSE_ERROR, c.message);
	}
}

TEST_F(VariantParserObjectTest, CallbacksResolveReferences) {
	CallbackState state;
	VariantParser::ResourceCallbacks callbacks;
	callbacks.user_data = &state;
	callbacks.on_resource = on_resource;
	callbacks.on_sub_resource = on_resource;
	callbacks.on_ext_resource = on_resource;

	for (const char *form : { "Resource", "SubResource", "ExtResource" }) {
		const Variant v = parse_ok(String(form) + "(\"id_1\")", &callbacks);
		VPResource *res = Object::cast_to<VPResource>(v.get_validated_object());
		ASSERT_NE(res, nullptr) << form;
		EXPECT_EQ(res->value, Variant("id_1"));
	}
	EXPECT_EQ(state.calls, 3);

	// The "(" is checked before the callback runs.
	expect_error("ExtResource[\"x\"]", ERR_PARSE_ERROR, "Expected '('", &callbacks);
	EXPECT_EQ(state.calls, 3);
}

TEST_F(VariantParserObjectTest, MissingExternalResourcesAreNullObjects) {
	CallbackState state;
	state.give_resource = false;
	VariantParser::ResourceCallbacks callbacks;
	callbacks.user_data = &state;
	callbacks.on_ext_resource = on_resource;
	callbacks.on_sub_resource = on_resource;

	for (Error code : { ERR_FILE_NOT_FOUND, ERR_FILE_CANT_OPEN, ERR_CANT_OPEN }) {
		state.answer = code;
		const Variant v = parse_ok("ExtResource(\"1\")", &callbacks);
		EXPECT_EQ(v.get_type(), Variant::OBJECT);
		EXPECT_EQ(v.get_validated_object(), nullptr);
	}

	// Other codes pass through, for external and sub-resources alike.
	state.answer = ERR_FILE_CORRUPT;
	expect_error("ExtResource(\"1\")", ERR_FILE_CORRUPT, "callback failed", &callbacks);
	state.answer = ERR_FILE_NOT_FOUND;
	expect_error("SubResource(\"1\")", ERR_FILE_NOT_FOUND, "callback failed", &callbacks);
}

TEST_F(VariantParserObjectTest, CallbacksAbsentForOneFormFallBackToPaths) {
	CallbackState state;
	VariantParser::ResourceCallbacks callbacks;
	callbacks.user_data = &state;
	callbacks.on_ext_resource = on_resource;
	expect_error("SubResource(\"res://a\")", ERR_PARSE_ERROR, "Can't load resource at path: res://a with uid: ", &callbacks);
	EXPECT_EQ(state.calls, 0);
}

TEST_F(VariantParserObjectTest, MissingDependenciesInDictionariesKeepTheKey) {
	CallbackState state;
	state.answer = ERR_FILE_MISSING_DEPENDENCIES;
	VariantParser::ResourceCallbacks callbacks;
	callbacks.user_data = &state;
	callbacks.on_sub_resource = on_resource;

	const Dictionary d = parse_ok("{\"a\": SubResource(\"x\"), \"b\": 2}", &callbacks);
	ASSERT_EQ(d.size(), 2);
	EXPECT_EQ(d["a"].get_type(), Variant::NIL);
	EXPECT_EQ(d["b"], Variant(2));

	// Elsewhere the code is a failure.
	expect_error("[SubResource(\"x\")]", ERR_FILE_MISSING_DEPENDENCIES, "callback failed", &callbacks);
}

TEST_F(VariantParserObjectTest, WriterUsesTheEncoderForResourcesOnly) {
	// Objects that are not resources never reach the encoder.
	int calls = 0;
	auto encoder = [](void *p_ud, const Ref<Resource> &p_res) -> String {
		(*static_cast<int *>(p_ud))++;
		return p_res->get_path() == "res://skip.zres" ? String() : String("SubResource(\"1\")");
	};
	Ref<VPCounted> obj;
	obj.instantiate();
	String text;
	ASSERT_EQ(VariantWriter::write_to_string(Variant(obj.ptr()), text, encoder, &calls), OK);
	EXPECT_EQ(calls, 0);
	EXPECT_EQ(utf8(text).rfind("Object(VPCounted,", 0), 0u);

	Ref<VPResource> res;
	res.instantiate();
	ASSERT_EQ(VariantWriter::write_to_string(Variant(res.ptr()), text, encoder, &calls), OK);
	EXPECT_EQ(calls, 1);
	EXPECT_EQ(utf8(text), "SubResource(\"1\")");

	// An encoder without text for it leaves the reference by path.
	res->set_path_cache("res://skip.zres");
	ASSERT_EQ(VariantWriter::write_to_string(Variant(res.ptr()), text, encoder, &calls), OK);
	EXPECT_EQ(calls, 2);
	EXPECT_EQ(utf8(text), "Resource(\"res://skip.zres\")");
}

TEST_F(VariantParserObjectTest, WriterReferencesResourceFilesByPath) {
	struct Case {
		const char *path;
		bool by_reference;
	};
	const Case cases[] = {
		{ "res://icons/a.zres", true },
		{ "", false }, // A resource without a file is written out in full.
		{ "res://scene.zscn::1", false }, // Inside a scene: only the scene's encoder can name it.
		{ "user://a.zres", false },
	};
	for (const Case &c : cases) {
		Ref<VPResource> res;
		res.instantiate();
		res->set_path_cache(c.path);
		String text;
		ASSERT_EQ(VariantWriter::write_to_string(Variant(res.ptr()), text), OK);
		if (c.by_reference) {
			EXPECT_EQ(utf8(text), "Resource(\"" + std::string(c.path) + "\")");
		} else {
			EXPECT_EQ(utf8(text).rfind("Object(VPResource,", 0), 0u) << c.path;
		}
	}
}

TEST_F(VariantParserObjectTest, ResourceReferenceText) {
	EXPECT_EQ(utf8(VariantWriter::resource_reference_text("res://a \"b\".zres")), "Resource(\"res://a \\\"b\\\".zres\")");
}

/* Typed containers */

TEST_F(VariantParserObjectTest, TypedArrays) {
	struct Case {
		const char *text;
		bool typed;
		Variant::Type type;
		const char *class_name;
		int size;
	};
	const Case cases[] = {
		{ "Array[int]([1, 2])", true, Variant::INT, "", 2 },
		{ "Array[PackedVector4Array]([])", true, Variant::PACKED_VECTOR4_ARRAY, "", 0 },
		{ "Array[Variant]([1])", false, Variant::NIL, "", 1 },
		{ "Array[NoSuchClass]([1])", false, Variant::NIL, "", 1 },
		{ "Array[Nil]([1])", false, Variant::NIL, "", 1 },
		{ "Array[Resource]([])", true, Variant::OBJECT, "Resource", 0 },
		{ "Array[VPCounted]([])", true, Variant::OBJECT, "VPCounted", 0 },
		// "Object" is a type name first: typed to objects of any class.
		{ "Array[Object]([null])", true, Variant::OBJECT, "", 1 },
	};
	for (const Case &c : cases) {
		const Variant v = parse_ok(c.text);
		ASSERT_EQ(v.get_type(), Variant::ARRAY) << c.text;
		const Array a = v;
		EXPECT_EQ(a.is_typed(), c.typed) << c.text;
		EXPECT_EQ(a.get_typed_builtin(), (uint32_t)c.type) << c.text;
		EXPECT_EQ(utf8(String(a.get_typed_class_name())), c.class_name) << c.text;
		EXPECT_EQ(a.size(), c.size) << c.text;
	}
	const Array ints = parse_ok("Array[int]([1, 2])");
	EXPECT_EQ(ints[1], Variant(2));
}

TEST_F(VariantParserObjectTest, TypedDictionaries) {
	struct Case {
		const char *text;
		Variant::Type key_type;
		const char *key_class;
		Variant::Type value_type;
		const char *value_class;
		int size;
	};
	const Case cases[] = {
		{ "Dictionary[String, Variant]({})", Variant::STRING, "", Variant::NIL, "", 0 },
		{ "Dictionary[Variant, Variant]({})", Variant::NIL, "", Variant::NIL, "", 0 },
		{ "Dictionary[int, Color]({1: Color(1, 0, 0, 1)})", Variant::INT, "", Variant::COLOR, "", 1 },
		{ "Dictionary[Resource, int]({})", Variant::OBJECT, "Resource", Variant::INT, "", 0 },
		{ "Dictionary[int, Resource]({})", Variant::INT, "", Variant::OBJECT, "Resource", 0 },
		{ "Dictionary[VPCounted, NoSuchClass]({})", Variant::OBJECT, "VPCounted", Variant::NIL, "", 0 },
	};
	for (const Case &c : cases) {
		const Variant v = parse_ok(c.text);
		ASSERT_EQ(v.get_type(), Variant::DICTIONARY) << c.text;
		const Dictionary d = v;
		EXPECT_EQ(d.get_typed_key_builtin(), (uint32_t)c.key_type) << c.text;
		EXPECT_EQ(utf8(String(d.get_typed_key_class_name())), c.key_class) << c.text;
		EXPECT_EQ(d.get_typed_value_builtin(), (uint32_t)c.value_type) << c.text;
		EXPECT_EQ(utf8(String(d.get_typed_value_class_name())), c.value_class) << c.text;
		EXPECT_EQ(d.size(), c.size) << c.text;
		EXPECT_EQ(d.is_typed(), c.key_type != Variant::NIL || c.value_type != Variant::NIL) << c.text;
	}
}

TEST_F(VariantParserObjectTest, TypedContainerErrors) {
	struct Case {
		const char *text;
		const char *message;
	};
	const Case cases[] = {
		{ "Array(int)", "Expected '['" },
		{ "Array[1]([])", "Expected type identifier" },
		{ "Array[int([])", "Expected ']'" },
		{ "Array[int][]", "Expected '('" },
		{ "Array[int]({})", "Expected '['" },
		{ "Array[int]([1] ", "Expected ')'" },
		{ "Array[int]([1 2])", "Expected ','" },
		{ "Array[Resource(1)]([])", "Expected string as argument for Resource()" },
		{ "Array[ExtResource]([])", "Expected '('" },
		{ "Array[Resource, int]([])", "Expected '('" },
		{ "Dictionary{}", "Expected '['" },
		{ "Dictionary[1, int]({})", "Expected type identifier for key" },
		{ "Dictionary[int int]({})", "Expected ',' after key type" },
		{ "Dictionary[int, 1]({})", "Expected type identifier for value" },
		{ "Dictionary[int, int({})", "Expected ']'" },
		{ "Dictionary[int, int]{}", "Expected '('" },
		{ "Dictionary[int, int]([])", "Expected '{'" },
		{ "Dictionary[int, int]({} ", "Expected ')'" },
		{ "Dictionary[Resource]({})", "Expected '('" },
	};
	for (const Case &c : cases) {
		expect_error(c.text, ERR_PARSE_ERROR, c.message);
	}
}

TEST_F(VariantParserObjectTest, TypedHeadsWithCallbacksReadReferences) {
	// A reference that resolves to a resource that is not a script leaves the array untyped.
	CallbackState state;
	VariantParser::ResourceCallbacks callbacks;
	callbacks.user_data = &state;
	callbacks.on_ext_resource = on_resource;
	const Array a = parse_ok("Array[ExtResource(\"1\")]([1])", &callbacks);
	EXPECT_FALSE(a.is_typed());
	EXPECT_EQ(a.size(), 1);
	EXPECT_EQ(state.calls, 1);
}

TEST_F(VariantParserObjectTest, TypedRoundTripWithClass) {
	Array typed;
	typed.set_typed(Variant::OBJECT, StringName("VPCounted"), Variant());
	String text;
	ASSERT_EQ(VariantWriter::write_to_string(typed, text), OK);
	EXPECT_EQ(utf8(text), "Array[VPCounted]([])");
	const Array back = parse_ok(text);
	EXPECT_EQ(back.get_typed_builtin(), (uint32_t)Variant::OBJECT);
	EXPECT_EQ(back.get_typed_class_name(), StringName("VPCounted"));
}

TEST_F(VariantParserObjectTest, ThreadsReadTypedContainersAtOnce) {
	// The type-name table is shared; every thread must see it whole.
	std::atomic<int> failures{ 0 };
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&failures]() {
			for (int i = 0; i < 200; i++) {
				VariantParser::StreamString stream("Dictionary[StringName, PackedColorArray]({&\"k\": PackedColorArray(1, 0, 0, 1)}) Array[Vector3i]([Vector3i(1, 2, 3)])");
				Variant d;
				Variant a;
				String error;
				int line = 1;
				if (VariantParser::read_variant(&stream, d, error, line) != OK || VariantParser::read_variant(&stream, a, error, line) != OK) {
					failures++;
					continue;
				}
				if (Dictionary(d).get_typed_value_builtin() != Variant::PACKED_COLOR_ARRAY || Array(a).get_typed_builtin() != Variant::VECTOR3I) {
					failures++;
				}
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(failures.load(), 0);
}

TEST_F(VariantParserObjectTest, NestedObjectsCountTowardsTheDepthBound) {
	String text;
	for (int i = 0; i < 300; i++) {
		text += "Object(VPCounted, \"value\": ";
	}
	expect_error(text, ERR_PARSE_ERROR, "Value nested too deeply (more than 256 levels)");
}

} // namespace
