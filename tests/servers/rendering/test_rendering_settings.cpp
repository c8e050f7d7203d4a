#include "servers/rendering/rendering_server_default.h"

#include "core/config/project_settings.h"
#include "test_rendering_server_fakes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Variant lookup(const char *p_key, const char *p_feature = nullptr) {
	PackedStringArray features;
	if (p_feature) {
		features.push_back(p_feature);
	}
	return ProjectSettings::get_singleton()->get_setting_with_override_and_custom_features(p_key, features);
}

TEST_F(RenderingTest, SettingsGetTheirDefaultsAndTypes) {
	RenderingServerDefault server;
	struct Case {
		const char *key;
		Variant expected;
	};
	const Case cases[] = {
		{ "rendering/textures/vram_compression/compress_with_gpu", true },
		{ "rendering/textures/webp_compression/lossless_compression_factor", 25 },
		{ "rendering/limits/time/time_rollover_secs", 3600 },
		{ "rendering/lightmapping/probe_capture/update_speed", 15 },
		{ "rendering/limits/cluster_builder/max_clustered_elements", 512 },
		{ "rendering/driver/depth_prepass/disable_for_vendors", "PowerVR,Mali,Adreno,Apple" },
		{ "rendering/environment/ssao/adaptive_target", 0.5 },
		{ "rendering/environment/ssao/quality", 2 },
		{ "rendering/scaling_3d/fsr_sharpness", double(0.2f) },
		{ "rendering/anti_aliasing/screen_space_roughness_limiter/limit", 0.18 },
		{ "xr/shaders/enabled", false },
		{ "debug/shader_language/warnings/treat_warnings_as_errors", false },
	};
	for (const Case &c : cases) {
		const Variant value = lookup(c.key);
		EXPECT_EQ(value.get_type(), c.expected.get_type()) << c.key;
		EXPECT_EQ(value, c.expected) << c.key;
	}
	EXPECT_NE(lookup("rendering/scaling_3d/fsr_sharpness"), Variant(0.2));
}

TEST_F(RenderingTest, FeatureOverridesApplyWhereTheirFeatureDoes) {
	RenderingServerDefault server;
	struct Case {
		const char *key;
		const char *feature;
		Variant expected;
	};
	const Case cases[] = {
		{ "rendering/lights_and_shadows/directional_shadow/size", nullptr, 4096 },
		{ "rendering/lights_and_shadows/directional_shadow/size", "mobile", 2048 },
		{ "rendering/environment/glow/upscale_mode", nullptr, 1 },
		{ "rendering/environment/glow/upscale_mode", "mobile", 0 },
		{ "rendering/shader_compiler/shader_cache/strip_debug", nullptr, false },
		{ "rendering/shader_compiler/shader_cache/strip_debug", "release", true },
		{ "rendering/reflections/sky_reflections/ggx_samples", "mobile", 16 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(lookup(c.key, c.feature), c.expected) << c.key << " " << (c.feature ? c.feature : "");
	}
}

TEST_F(RenderingTest, ProjectValuesSurviveAndInitialValuesAreTheDefaults) {
	settings->set_setting("rendering/environment/ssao/quality", 4);
	RenderingServerDefault server;
	EXPECT_EQ(lookup("rendering/environment/ssao/quality"), Variant(4));
	EXPECT_EQ(settings->property_get_revert("rendering/environment/ssao/quality"), Variant(2));
}

TEST_F(RenderingTest, SettingsCarryHintsAndFlags) {
	RenderingServerDefault server;
	const HashMap<StringName, PropertyInfo> &infos = settings->get_custom_property_infos();

	const PropertyInfo *ios = infos.getptr("rendering/scaling_3d/mode.ios");
	ASSERT_NE(ios, nullptr);
	EXPECT_EQ(ios->hint, PROPERTY_HINT_ENUM);
	EXPECT_EQ(utf8(ios->hint_string), "Bilinear (Fastest),FSR 1.0 (Fast),FSR 2.2 (Slow),MetalFX (Spatial),MetalFX (Temporal)");
	EXPECT_EQ(utf8(infos.getptr("rendering/scaling_3d/mode")->hint_string), "Bilinear (Fastest),FSR 1.0 (Fast),FSR 2.2 (Slow)");

	const PropertyInfo *msaa = infos.getptr("rendering/anti_aliasing/quality/msaa_3d");
	ASSERT_NE(msaa, nullptr);
	EXPECT_EQ(utf8(msaa->hint_string), "Disabled (Fastest),2\u00D7 (Average),4\u00D7 (Slow),8\u00D7 (Slowest)");

	const PropertyInfo *rollover = infos.getptr("rendering/limits/time/time_rollover_secs");
	ASSERT_NE(rollover, nullptr);
	EXPECT_EQ(rollover->type, Variant::FLOAT);
	EXPECT_EQ(rollover->hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(utf8(rollover->hint_string), "1,10000,1,or_greater,suffix:s");

	// Options without hints take their type from the default.
	EXPECT_EQ(infos.getptr("rendering/lights_and_shadows/directional_shadow/size.mobile"), nullptr);

	List<PropertyInfo> list;
	settings->get_property_list(&list);
	auto usage_of = [&](const char *p_key) -> uint32_t {
		for (const PropertyInfo &info : list) {
			if (info.name == p_key) {
				return info.usage;
			}
		}
		ADD_FAILURE() << p_key;
		return 0;
	};
	struct Case {
		const char *key;
		bool restart;
		bool basic;
	};
	const Case cases[] = {
		{ "xr/shaders/enabled", true, true },
		{ "rendering/viewport/hdr_2d", false, true },
		{ "rendering/occlusion_culling/occlusion_rays_per_thread", true, false },
		{ "rendering/environment/ssao/quality", false, false },
	};
	for (const Case &c : cases) {
		const uint32_t usage = usage_of(c.key);
		EXPECT_EQ(bool(usage & PROPERTY_USAGE_RESTART_IF_CHANGED), c.restart) << c.key;
		EXPECT_EQ(bool(usage & PROPERTY_USAGE_EDITOR_BASIC_SETTING), c.basic) << c.key;
	}
}

TEST_F(RenderingTest, SettingsAreDefinedInTheirFixedOrder) {
	RenderingServerDefault server;
	const int first = settings->get_order("rendering/textures/vram_compression/import_s3tc_bptc");
	const int second = settings->get_order("rendering/textures/vram_compression/import_etc2_astc");
	const int scaling = settings->get_order("rendering/scaling_3d/mode");
	const int last = settings->get_order("debug/shader_language/warnings/treat_warnings_as_errors");
	EXPECT_LT(first, second);
	EXPECT_LT(second, scaling);
	EXPECT_LT(scaling, last);
	EXPECT_EQ(last - first, 100);
}

} // namespace
