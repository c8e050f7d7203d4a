#include "servers/rendering/register_rendering_types.h"
#include "servers/rendering/rendering_server.h"

#include "core/object/class_db.h"

#include <gtest/gtest.h>

namespace {

TEST(RenderingConstants, RegisteredForScriptsWithTheirEnumerations) {
	ClassDB::register_class<Object>();
	register_rendering_types();

	struct Case {
		const char *name;
		int64_t value;
		const char *enumeration;
	};
	const Case cases[] = {
		{ "NO_INDEX_ARRAY", -1, "" },
		{ "CANVAS_LAYER_MIN", -2147483648LL, "" },
		{ "CANVAS_LAYER_MAX", 2147483647LL, "" },
		{ "MATERIAL_RENDER_PRIORITY_MIN", -128, "" },
		{ "ARRAY_CUSTOM_COUNT", 4, "" },
		{ "PARTICLES_EMIT_FLAG_CUSTOM", 16, "" },
		{ "TEXTURE_LAYERED_CUBEMAP_ARRAY", 2, "TextureLayeredType" },
		{ "ARRAY_INDEX", 12, "ArrayType" },
		{ "ARRAY_CUSTOM_RGBA_FLOAT", 7, "ArrayCustomFormat" },
		{ "ARRAY_FLAG_FORMAT_VERSION_1", 0, "ArrayFormat" },
		{ "ARRAY_FLAG_FORMAT_VERSION_2", 34359738368LL, "ArrayFormat" },
		{ "ARRAY_FLAG_FORMAT_CURRENT_VERSION", 34359738368LL, "ArrayFormat" },
		{ "ARRAY_FLAG_COMPRESS_ATTRIBUTES", 0x20000000, "ArrayFormat" },
		{ "INSTANCE_MAX", 13, "InstanceType" },
		{ "INSTANCE_GEOMETRY_MASK", 14, "InstanceType" },
		{ "INSTANCE_VISIBLITY_NOTIFIER", 11, "InstanceType" },
		{ "COMPOSITOR_EFFECT_CALLBACK_TYPE_ANY", -1, "CompositorEffectCallbackType" },
		{ "COMPOSITOR_EFFECT_CALLBACK_TYPE_POST_TRANSPARENT", 4, "CompositorEffectCallbackType" },
		{ "COMPOSITOR_EFFECT_FLAG_NEEDS_SEPARATE_SPECULAR", 16, "CompositorEffectFlags" },
		{ "VIEWPORT_DEBUG_DRAW_INTERNAL_BUFFER", 26, "ViewportDebugDraw" },
		{ "GLOBAL_VAR_TYPE_MAX", 29, "GlobalShaderParameterType" },
		{ "RENDERING_INFO_PIPELINE_COMPILATIONS_CANVAS", 6, "RenderingInfo" },
		{ "FEATURE_MULTITHREADED", 1, "Features" },
	};
	for (const Case &c : cases) {
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("RenderingServer", c.name, &found), c.value) << c.name;
		EXPECT_TRUE(found) << c.name;
		EXPECT_EQ(ClassDB::get_integer_constant_enum("RenderingServer", c.name), StringName(c.enumeration)) << c.name;
	}

	EXPECT_TRUE(ClassDB::is_enum_bitfield("RenderingServer", "ArrayFormat"));
	for (const char *name : { "CompositorEffectFlags", "ArrayType", "InstanceType", "ViewportMSAA" }) {
		EXPECT_TRUE(ClassDB::has_enum("RenderingServer", name)) << name;
		EXPECT_FALSE(ClassDB::is_enum_bitfield("RenderingServer", name)) << name;
	}
	// The pipeline sources follow the rendering info counters.
	EXPECT_EQ(int(RenderingServer::RENDERING_INFO_PIPELINE_COMPILATIONS_CANVAS) + int(RenderingServer::PIPELINE_SOURCE_SPECIALIZATION), int(RenderingServer::RENDERING_INFO_PIPELINE_COMPILATIONS_SPECIALIZATION));
	EXPECT_FALSE(ClassDB::can_instantiate("RenderingServer"));
}

} // namespace
