#include "servers/rendering/rendering_server_default.h"

#include "core/os/os.h"
#include "core/variant/typed_array.h"
#include "test_error_capture.h"
#include "test_rendering_server_fakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

RenderingServer *make_other_server() {
	return memnew(RenderingServerDefault);
}

TEST_F(RenderingTest, SingletonLivesWithTheInstanceAndCreateRefusesASecond) {
	EXPECT_EQ(RenderingServer::get_singleton(), nullptr);
	EXPECT_EQ(RenderingServer::create(), nullptr); // No creation function: no instance, no report.
	{
		RenderingServerDefault server;
		EXPECT_EQ(RenderingServer::get_singleton(), &server);

		RenderingServer::creation_function = make_other_server;
		ErrorCapture errors;
		EXPECT_EQ(RenderingServer::create(), nullptr);
		RenderingServer::creation_function = nullptr;
		ASSERT_EQ(errors.errors.size(), 1u);
		EXPECT_EQ(errors.errors[0].error, "Condition \"singleton\" is true. Returning: nullptr");
		EXPECT_EQ(RenderingServer::get_singleton(), &server);
	}
	EXPECT_EQ(RenderingServer::get_singleton(), nullptr);
}

TEST_F(RenderingTest, CreateUsesTheCreationFunction) {
	RenderingServer::creation_function = make_other_server;
	RenderingServer *server = RenderingServer::create();
	RenderingServer::creation_function = nullptr;
	ASSERT_NE(server, nullptr);
	EXPECT_EQ(RenderingServer::get_singleton(), server);
	memdelete(server);
	EXPECT_EQ(RenderingServer::get_singleton(), nullptr);
}

TEST_F(RenderingTest, RenderLoopSwitch) {
	RenderingServerDefault server;
	EXPECT_TRUE(server.is_render_loop_enabled());
	server.set_render_loop_enabled(false);
	EXPECT_FALSE(server.is_render_loop_enabled());
}

TEST_F(RenderingTest, DebugCanvasItemRectIsAlwaysEmpty) {
	RenderingServerDefault server;
	for (const RID &rid : { RID(), RID::from_uint64(12345) }) {
		EXPECT_EQ(server.debug_canvas_item_get_rect(rid), Rect2());
	}
}

TEST_F(RenderingTest, RenderingNamesComeFromTheOs) {
	os->set_rendering_method("gl_compatibility");
	os->set_rendering_driver_name("opengl3");
	RenderingServerDefault server;
	EXPECT_EQ(utf8(server.get_current_rendering_method()), "gl_compatibility");
	EXPECT_EQ(utf8(server.get_current_rendering_driver_name()), "opengl3");
}

TEST_F(RenderingTest, GlobalParameterTypesMapToShaderTypes) {
	struct Case {
		int type;
		ShaderLanguage::DataType expected;
	};
	const Case cases[] = {
		{ RenderingServer::GLOBAL_VAR_TYPE_BOOL, ShaderLanguage::TYPE_BOOL },
		{ RenderingServer::GLOBAL_VAR_TYPE_IVEC4, ShaderLanguage::TYPE_IVEC4 },
		{ RenderingServer::GLOBAL_VAR_TYPE_RECT2I, ShaderLanguage::TYPE_IVEC4 },
		{ RenderingServer::GLOBAL_VAR_TYPE_UINT, ShaderLanguage::TYPE_UINT },
		{ RenderingServer::GLOBAL_VAR_TYPE_FLOAT, ShaderLanguage::TYPE_FLOAT },
		{ RenderingServer::GLOBAL_VAR_TYPE_COLOR, ShaderLanguage::TYPE_VEC4 },
		{ RenderingServer::GLOBAL_VAR_TYPE_RECT2, ShaderLanguage::TYPE_VEC4 },
		{ RenderingServer::GLOBAL_VAR_TYPE_MAT2, ShaderLanguage::TYPE_MAT2 },
		{ RenderingServer::GLOBAL_VAR_TYPE_TRANSFORM_2D, ShaderLanguage::TYPE_MAT3 },
		{ RenderingServer::GLOBAL_VAR_TYPE_TRANSFORM, ShaderLanguage::TYPE_MAT4 },
		{ RenderingServer::GLOBAL_VAR_TYPE_SAMPLER2DARRAY, ShaderLanguage::TYPE_SAMPLER2DARRAY },
		{ RenderingServer::GLOBAL_VAR_TYPE_SAMPLERCUBE, ShaderLanguage::TYPE_SAMPLERCUBE },
		{ RenderingServer::GLOBAL_VAR_TYPE_SAMPLEREXT, ShaderLanguage::TYPE_SAMPLEREXT },
		{ RenderingServer::GLOBAL_VAR_TYPE_MAX, ShaderLanguage::TYPE_MAX },
		{ -1, ShaderLanguage::TYPE_MAX },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(RenderingServer::global_shader_parameter_type_to_shader_type(RenderingServer::GlobalShaderParameterType(c.type)), c.expected) << c.type;
	}
}

TEST_F(RenderingTest, ShaderParameterListsBecomeTypedDictionaryArrays) {
	FakeRenderSide render_side;
	RenderingServerDefault server;

	const Array empty = server.get_shader_parameter_list(RID());
	EXPECT_EQ(empty.size(), 0);
	EXPECT_EQ(empty.get_typed_builtin(), Variant::DICTIONARY);

	render_side.material_storage.parameters.push_back(PropertyInfo(Variant::FLOAT, "roughness", PROPERTY_HINT_RANGE, "0,1"));
	const Array list = server.get_shader_parameter_list(RID());
	ASSERT_EQ(list.size(), 1);
	const Dictionary entry = list[0];
	const Array keys = entry.keys();
	const std::vector<std::string> expected_keys = { "name", "class_name", "type", "hint", "hint_string", "usage" };
	ASSERT_EQ(keys.size(), int(expected_keys.size()));
	for (int i = 0; i < keys.size(); i++) {
		EXPECT_EQ(utf8(keys[i]), expected_keys[i]);
	}
	EXPECT_EQ(utf8(entry["name"]), "roughness");
	EXPECT_EQ(int(entry["type"]), Variant::FLOAT);
	EXPECT_EQ(int(entry["hint"]), PROPERTY_HINT_RANGE);
	EXPECT_EQ(utf8(entry["hint_string"]), "0,1");
}

TEST_F(RenderingTest, TextureUsageReportListsEachTexture) {
	FakeRenderSide render_side;
	RenderingServerDefault server;
	const Array report = server.texture_debug_usage_to_array();
	ASSERT_EQ(report.size(), 1);
	const Dictionary entry = report[0];
	const Array keys = entry.keys();
	const std::vector<std::string> expected_keys = { "texture", "width", "height", "depth", "format", "bytes", "path" };
	ASSERT_EQ(keys.size(), int(expected_keys.size()));
	for (int i = 0; i < keys.size(); i++) {
		EXPECT_EQ(utf8(keys[i]), expected_keys[i]);
	}
	EXPECT_EQ(int(entry["width"]), 64);
	EXPECT_EQ(int64_t(entry["bytes"]), 8192);
	EXPECT_EQ(utf8(entry["path"]), "res://icon.png");
}

TEST_F(RenderingTest, InstanceCreate2SetsBaseAndPassesAnEmptyScenario) {
	FakeRenderSide render_side;
	RenderingServerDefault server;
	server.init();
	const RID base = RID::from_uint64(77);
	const RID instance = server.instance_create2(base, RID());
	const FakeInstance *record = render_side.scene.instances.get_or_null(instance);
	ASSERT_NE(record, nullptr);
	EXPECT_EQ(record->base, base);
	EXPECT_TRUE(record->scenario.is_null());
	server.finish();
}

TEST_F(RenderingTest, BakeFromArrayHandsOnARidTypedArray) {
	FakeRenderSide render_side;
	RenderingServerDefault server;
	server.init();
	Array materials;
	materials.push_back(RID::from_uint64(5));
	server.bake_render_uv2_from_array(RID(), materials, Size2i(8, 8));
	EXPECT_EQ(render_side.scene.last_materials.get_typed_builtin(), Variant::RID);
	ASSERT_EQ(render_side.scene.last_materials.size(), 1);
	server.finish();
}

} // namespace
