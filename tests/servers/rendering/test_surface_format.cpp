#include "servers/rendering/rendering_server_default.h"

#include "test_error_capture.h"
#include "test_rendering_server_fakes.h"

#include <gtest/gtest.h>

namespace {

using RS = RenderingServer;

constexpr uint64_t custom_format(int p_channel, RS::ArrayCustomFormat p_format) {
	return uint64_t(p_format) << (RS::ARRAY_FORMAT_CUSTOM_BASE + RS::ARRAY_FORMAT_CUSTOM_BITS * p_channel);
}

TEST_F(RenderingTest, SurfaceStridesAndOffsetsFollowTheFormat) {
	RenderingServerDefault server;
	const uint64_t basic = RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_NORMAL | RS::ARRAY_FORMAT_TANGENT | RS::ARRAY_FORMAT_TEX_UV | RS::ARRAY_FORMAT_INDEX;
	const uint64_t all_attributes = RS::ARRAY_FORMAT_COLOR | RS::ARRAY_FORMAT_TEX_UV | RS::ARRAY_FORMAT_TEX_UV2 | RS::ARRAY_FORMAT_CUSTOM0 | RS::ARRAY_FORMAT_CUSTOM1 | RS::ARRAY_FORMAT_CUSTOM2 | RS::ARRAY_FORMAT_CUSTOM3;
	const uint64_t skin = RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_BONES | RS::ARRAY_FORMAT_WEIGHTS;

	struct Case {
		const char *name;
		uint64_t format;
		int vertices;
		uint32_t vertex_stride, normal_stride, attribute_stride, skin_stride;
		// Offsets of vertex, normal, tangent, color, uv, uv2, custom0-3, bones, weights.
		uint32_t offsets[12];
	};
	const Case cases[] = {
		{ "uncompressed", basic, 100, 12, 8, 8, 0, { 0, 1200, 1204, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
		{ "compressed", basic | RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES, 100, 8, 4, 4, 0, { 0, 800, 804, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
		{ "compressed without normals", RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES, 10, 8, 0, 0, 0, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
		{ "2d", RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_NORMAL | RS::ARRAY_FLAG_USE_2D_VERTICES, 10, 8, 4, 0, 0, { 0, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
		{ "normal without positions", RS::ARRAY_FORMAT_NORMAL | RS::ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY, 10, 0, 4, 0, 0, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
		{ "attributes in array order", all_attributes | custom_format(1, RS::ARRAY_CUSTOM_RGBA_HALF) | custom_format(2, RS::ARRAY_CUSTOM_RGB_FLOAT) | custom_format(3, RS::ARRAY_CUSTOM_RGBA_FLOAT), 5, 0, 0, 4 + 8 + 8 + 4 + 8 + 12 + 16, 0, { 0, 0, 0, 0, 4, 12, 20, 24, 32, 44, 0, 0 } },
		{ "absent attribute keeps offset 0", RS::ARRAY_FORMAT_TEX_UV2 | RS::ARRAY_FORMAT_CUSTOM0 | custom_format(0, RS::ARRAY_CUSTOM_R_FLOAT), 5, 0, 0, 12, 0, { 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0 } },
		{ "compressed uvs", RS::ARRAY_FORMAT_TEX_UV | RS::ARRAY_FORMAT_TEX_UV2 | RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES, 5, 0, 0, 8, 0, { 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0 } },
		{ "custom sizes", RS::ARRAY_FORMAT_CUSTOM0 | RS::ARRAY_FORMAT_CUSTOM1 | RS::ARRAY_FORMAT_CUSTOM2 | custom_format(1, RS::ARRAY_CUSTOM_RG_HALF) | custom_format(2, RS::ARRAY_CUSTOM_RG_FLOAT), 5, 0, 0, 4 + 4 + 8, 0, { 0, 0, 0, 0, 0, 0, 0, 4, 8, 0, 0, 0 } },
		{ "4 bones", skin, 3, 12, 0, 0, 16, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8 } },
		{ "8 bones", skin | RS::ARRAY_FLAG_USE_8_BONE_WEIGHTS, 3, 12, 0, 0, 32, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(server.mesh_surface_get_format_vertex_stride(c.format, c.vertices), c.vertex_stride);
		EXPECT_EQ(server.mesh_surface_get_format_normal_tangent_stride(c.format, c.vertices), c.normal_stride);
		EXPECT_EQ(server.mesh_surface_get_format_attribute_stride(c.format, c.vertices), c.attribute_stride);
		EXPECT_EQ(server.mesh_surface_get_format_skin_stride(c.format, c.vertices), c.skin_stride);
		for (int i = 0; i < 12; i++) {
			EXPECT_EQ(server.mesh_surface_get_format_offset(c.format, c.vertices, i), c.offsets[i]) << "array " << i;
		}
		EXPECT_EQ(server.mesh_surface_get_format_offset(c.format, c.vertices, RS::ARRAY_INDEX), 0u);
	}
}

TEST_F(RenderingTest, SurfaceIndexWidthDependsOnVertexCount) {
	RenderingServerDefault server;
	struct Case {
		uint64_t format;
		int vertices;
		uint32_t stride;
	};
	const Case cases[] = {
		{ RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_INDEX, 1, 2 },
		{ RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_INDEX, 65536, 2 },
		{ RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_INDEX, 65537, 4 },
		{ RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_INDEX, 0, 4 },
		{ RS::ARRAY_FORMAT_VERTEX, 10, 0 },
		// Only the index bit counts.
		{ RS::ARRAY_FORMAT_INDEX | RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES | RS::ARRAY_FLAG_USE_8_BONE_WEIGHTS, 10, 2 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(server.mesh_surface_get_format_index_stride(c.format, c.vertices), c.stride) << c.vertices;
	}

	uint32_t offsets[RS::ARRAY_MAX];
	uint32_t vertex, normal, attribute, skin;
	server.mesh_surface_make_offsets_from_format(RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_INDEX, 70000, 30, offsets, vertex, normal, attribute, skin);
	EXPECT_EQ(offsets[RS::ARRAY_INDEX], 4u);
	EXPECT_EQ(vertex, 12u);
}

TEST_F(RenderingTest, SurfaceFormatReportsBadArguments) {
	RenderingServerDefault server;
	{
		ErrorCapture errors;
		EXPECT_EQ(server.mesh_surface_get_format_offset(RS::ARRAY_FORMAT_VERTEX, 3, RS::ARRAY_MAX), 0u);
		EXPECT_EQ(server.mesh_surface_get_format_offset(RS::ARRAY_FORMAT_VERTEX, 3, -1), 0u);
		ASSERT_EQ(errors.errors.size(), 2u);
		EXPECT_NE(errors.errors[0].error.find("p_array_index"), std::string::npos);
		EXPECT_NE(errors.errors[0].error.find("ARRAY_MAX"), std::string::npos);
	}
	{
		// An index array without indices is reported; the rest of the layout stands.
		ErrorCapture errors;
		uint32_t offsets[RS::ARRAY_MAX];
		uint32_t vertex, normal, attribute, skin;
		server.mesh_surface_make_offsets_from_format(RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_NORMAL | RS::ARRAY_FORMAT_INDEX, 4, 0, offsets, vertex, normal, attribute, skin);
		ASSERT_EQ(errors.errors.size(), 1u);
		EXPECT_EQ(errors.errors[0].error, "index_array_len==NO_INDEX_ARRAY");
		EXPECT_EQ(offsets[RS::ARRAY_INDEX], 0u);
		EXPECT_EQ(offsets[RS::ARRAY_NORMAL], 48u);
		EXPECT_EQ(vertex, 12u);
		EXPECT_EQ(normal, 4u);
	}
}

} // namespace
