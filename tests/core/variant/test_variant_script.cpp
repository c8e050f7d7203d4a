#include "core/variant/variant_parser.h"

#include "tests/core/object/test_script_language_common.h"

#include <gtest/gtest.h>

namespace {

// Reads the rest of a reference, '"id")', then hands out the resource.
Error read_rest(VariantParser::Stream *p_stream, int &r_line, String &r_err_str) {
	VariantParser::Token token;
	VariantParser::get_token(p_stream, token, r_line, r_err_str);
	if (token.kind != VariantParser::TOKEN_STRING) {
		return ERR_PARSE_ERROR;
	}
	VariantParser::get_token(p_stream, token, r_line, r_err_str);
	return token.kind == VariantParser::TOKEN_PAREN_CLOSE ? OK : ERR_PARSE_ERROR;
}

Error give_script(void *p_user_data, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &r_line, String &r_err_str) {
	r_res = Ref<Resource>(static_cast<TScript *>(p_user_data));
	return read_rest(p_stream, r_line, r_err_str);
}

Error give_plain_resource(void *, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &r_line, String &r_err_str) {
	r_res.instantiate();
	return read_rest(p_stream, r_line, r_err_str);
}

Variant parse(const String &p_text, VariantParser::ResourceCallbacks *p_callbacks) {
	VariantParser::StreamString stream(p_text);
	Variant value;
	String error;
	int line = 1;
	EXPECT_EQ(VariantParser::read_variant(&stream, value, error, line, p_callbacks), OK) << error.utf8().get_data();
	return value;
}

} // namespace

// A container head that references a valid script types the side to the script's base class
// and the script itself; any other resource leaves it untyped.
TEST(VariantParserScriptTypes, ScriptHeadsTypeContainers) {
	Ref<TScript> script;
	script.instantiate();
	VariantParser::ResourceCallbacks callbacks;
	callbacks.user_data = script.ptr();
	callbacks.on_ext_resource = give_script;

	const Array typed = parse("Array[ExtResource(\"1\")]([])", &callbacks);
	EXPECT_EQ(typed.get_typed_builtin(), uint32_t(Variant::OBJECT));
	EXPECT_EQ(typed.get_typed_class_name(), StringName("Object"));
	EXPECT_EQ(typed.get_typed_script().get_validated_object(), script.ptr());

	const Dictionary dict = parse("Dictionary[int, ExtResource(\"1\")]({})", &callbacks);
	EXPECT_EQ(dict.get_typed_value_script().get_validated_object(), script.ptr());
	EXPECT_EQ(dict.get_typed_key_builtin(), uint32_t(Variant::INT));

	callbacks.on_ext_resource = give_plain_resource;
	const Array untyped = parse("Array[ExtResource(\"1\")]([1])", &callbacks);
	EXPECT_FALSE(untyped.is_typed());
	EXPECT_EQ(untyped.size(), 1);
}

// Call errors name the script file of the object after its class.
TEST(VariantScriptCallErrors, ScriptFileFollowsTheClassName) {
	Ref<TScript> script;
	script.instantiate();
	Object *object = memnew(Object);
	Callable::CallError ce;
	ce.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;

	object->set_script(script);
	// A script without a resource file adds nothing.
	EXPECT_EQ(S(Variant::get_call_error_text(object, "jump", nullptr, 0, ce)), "'Object::jump': Method not found");

	script->set_path_cache("res://actors/hero.zv");
	EXPECT_EQ(S(Variant::get_call_error_text(object, "jump", nullptr, 0, ce)), "'Object(hero.zv)::jump': Method not found");
	script->set_path_cache("res://actors/hero.zv::1"); // A built-in script of a file.
	EXPECT_EQ(S(Variant::get_call_error_text(object, "jump", nullptr, 0, ce)), "'Object::jump': Method not found");
	memdelete(object);
}
