#include "servers/rendering/rendering_server.h"

#include "core/config/project_settings.h"

namespace {

void _def(const char *p_key, const Variant &p_default, bool p_restart = false, bool p_ignore_value_in_docs = false, bool p_basic = false) {
	define_project_setting(String(p_key), p_default, p_restart, p_ignore_value_in_docs, p_basic, false);
}

void _def_hinted(const PropertyInfo &p_info, const Variant &p_default, bool p_restart = false, bool p_ignore_value_in_docs = false, bool p_basic = false) {
	define_project_setting_with_hint(p_info, p_default, p_restart, p_ignore_value_in_docs, p_basic, false);
}

} // namespace

// Defines the rendering settings once per process, in a fixed order that gives
// them their built-in positions. A value the project already set is kept.
void RenderingServer::init() {
	Vector<String> modes;
	modes.push_back("Bilinear (Fastest)");
	modes.push_back("FSR 1.0 (Fast)");
	modes.push_back("FSR 2.2 (Slow)");
	const String scaling_modes = String(",").join(modes);
	// Only the platforms with that upscaler offer its two modes.
	modes.push_back("MetalFX (Spatial)");
	modes.push_back("MetalFX (Temporal)");
	const String scaling_modes_metalfx = String(",").join(modes);

	_def("rendering/textures/vram_compression/import_s3tc_bptc", false, true, false);
	_def("rendering/textures/vram_compression/import_etc2_astc", false, true, false);
	_def("rendering/textures/vram_compression/compress_with_gpu", true);
	_def("rendering/textures/vram_compression/cache_gpu_compressor", true);
	_def("rendering/textures/lossless_compression/force_png", false);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/textures/webp_compression/compression_method", PROPERTY_HINT_RANGE, "0,6,1"), 2);
	_def_hinted(PropertyInfo(Variant::FLOAT, "rendering/textures/webp_compression/lossless_compression_factor", PROPERTY_HINT_RANGE, "0,100,1"), 25);
	_def_hinted(PropertyInfo(Variant::FLOAT, "rendering/limits/time/time_rollover_secs", PROPERTY_HINT_RANGE, "1,10000,1,or_greater,suffix:s"), 3600);
	_def("rendering/lights_and_shadows/use_physical_light_units", false, true, false);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/lights_and_shadows/directional_shadow/size", PROPERTY_HINT_RANGE, "256,16384"), 4096);
	_def("rendering/lights_and_shadows/directional_shadow/size.mobile", 2048);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/lights_and_shadows/directional_shadow/soft_shadow_filter_quality", PROPERTY_HINT_ENUM, "Hard (Fastest),Soft Very Low (Faster),Soft Low (Fast),Soft Medium (Average),Soft High (Slow),Soft Ultra (Slowest)"), 2);
	_def("rendering/lights_and_shadows/directional_shadow/soft_shadow_filter_quality.mobile", 0);
	_def("rendering/lights_and_shadows/directional_shadow/16_bits", true);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/lights_and_shadows/positional_shadow/soft_shadow_filter_quality", PROPERTY_HINT_ENUM, "Hard (Fastest),Soft Very Low (Faster),Soft Low (Fast),Soft Medium (Average),Soft High (Slow),Soft Ultra (Slowest)"), 2);
	_def("rendering/lights_and_shadows/positional_shadow/soft_shadow_filter_quality.mobile", 0);
	_def("rendering/lights_and_shadows/positional_shadow/atlas_16_bits", true);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/2d/shadow_atlas/size", PROPERTY_HINT_RANGE, "128,16384"), 2048);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/2d/batching/item_buffer_size", PROPERTY_HINT_RANGE, "128,1048576,1"), 16384, true, false);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/2d/batching/uniform_set_cache_size", PROPERTY_HINT_RANGE, "256,1048576,1"), 4096, true, false);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/gl_compatibility/item_buffer_size", PROPERTY_HINT_RANGE, "128,1048576,1"), 16384, true, false);
	_def("rendering/shader_compiler/shader_cache/enabled", true);
	_def("rendering/shader_compiler/shader_cache/compress", true);
	_def("rendering/shader_compiler/shader_cache/use_zstd_compression", true);
	_def("rendering/shader_compiler/shader_cache/strip_debug", false);
	_def("rendering/shader_compiler/shader_cache/strip_debug.release", true);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/reflections/sky_reflections/roughness_layers", PROPERTY_HINT_RANGE, "1,32,1"), 8, true, false);
	_def("rendering/reflections/sky_reflections/texture_array_reflections", true, true, false);
	_def("rendering/reflections/sky_reflections/texture_array_reflections.mobile", false);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/reflections/sky_reflections/ggx_samples", PROPERTY_HINT_RANGE, "0,256,1"), 32, true, false);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/reflections/sky_reflections/ggx_samples.mobile", PROPERTY_HINT_RANGE, "0,128,1"), 16);
	_def("rendering/reflections/sky_reflections/fast_filter_high_quality", false);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/reflections/reflection_atlas/reflection_size", PROPERTY_HINT_RANGE, "0,4096,1"), 256);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/reflections/reflection_atlas/reflection_size.mobile", PROPERTY_HINT_RANGE, "0,2048,1"), 128);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/reflections/reflection_atlas/reflection_count", PROPERTY_HINT_RANGE, "0,256,1"), 64);
	_def("rendering/reflections/specular_occlusion/enabled", true, true, false);
	_def("rendering/global_illumination/gi/use_half_resolution", false);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/global_illumination/voxel_gi/quality", PROPERTY_HINT_ENUM, "Low (4 Cones - Fast),High (6 Cones - Slow)"), 0);
	_def("rendering/shading/overrides/force_vertex_shading", false, true, false);
	_def("rendering/shading/overrides/force_lambert_over_burley", false);
	_def("rendering/shading/overrides/force_lambert_over_burley.mobile", true);
	_def("rendering/driver/depth_prepass/enable", true, true, false);
	_def("rendering/driver/depth_prepass/disable_for_vendors", String("PowerVR,Mali,Adreno,Apple"), true, false);
	_def("rendering/textures/default_filters/use_nearest_mipmap_filter", false, true, false);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/textures/default_filters/anisotropic_filtering_level", PROPERTY_HINT_ENUM, String::utf8("Disabled (Fastest),2× (Faster),4× (Fast),8× (Average),16× (Slow)")), 2);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/camera/depth_of_field/depth_of_field_bokeh_shape", PROPERTY_HINT_ENUM, "Box (Fast),Hexagon (Average),Circle (Slowest)"), 1);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/camera/depth_of_field/depth_of_field_bokeh_quality", PROPERTY_HINT_ENUM, "Very Low (Fastest),Low (Fast),Medium (Average),High (Slow)"), 1);
	_def("rendering/camera/depth_of_field/depth_of_field_use_jitter", false);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/environment/ssao/quality", PROPERTY_HINT_ENUM, "Very Low (Fast),Low (Fast),Medium (Average),High (Slow),Ultra (Custom)"), 2);
	_def("rendering/environment/ssao/half_size", true);
	_def_hinted(PropertyInfo(Variant::FLOAT, "rendering/environment/ssao/adaptive_target", PROPERTY_HINT_RANGE, "0.0,1.0,0.01"), 0.5);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/environment/ssao/blur_passes", PROPERTY_HINT_RANGE, "0,6"), 2);
	_def_hinted(PropertyInfo(Variant::FLOAT, "rendering/environment/ssao/fadeout_from", PROPERTY_HINT_RANGE, "0.0,512,0.1,or_greater"), 50.0);
	_def_hinted(PropertyInfo(Variant::FLOAT, "rendering/environment/ssao/fadeout_to", PROPERTY_HINT_RANGE, "64,65536,0.1,or_greater"), 300.0);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/environment/ssil/quality", PROPERTY_HINT_ENUM, "Very Low (Fast),Low (Fast),Medium (Average),High (Slow),Ultra (Custom)"), 2);
	_def("rendering/environment/ssil/half_size", true);
	_def_hinted(PropertyInfo(Variant::FLOAT, "rendering/environment/ssil/adaptive_target", PROPERTY_HINT_RANGE, "0.0,1.0,0.01"), 0.5);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/environment/ssil/blur_passes", PROPERTY_HINT_RANGE, "0,6"), 4);
	_def_hinted(PropertyInfo(Variant::FLOAT, "rendering/environment/ssil/fadeout_from", PROPERTY_HINT_RANGE, "0.0,512,0.1,or_greater"), 50.0);
	_def_hinted(PropertyInfo(Variant::FLOAT, "rendering/environment/ssil/fadeout_to", PROPERTY_HINT_RANGE, "64,65536,0.1,or_greater"), 300.0);
	_def("rendering/viewport/hdr_2d", false, false, false, true);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/anti_aliasing/quality/msaa_2d", PROPERTY_HINT_ENUM, String::utf8("Disabled (Fastest),2× (Average),4× (Slow),8× (Slowest)")), 0, false, false, true);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/anti_aliasing/quality/msaa_3d", PROPERTY_HINT_ENUM, String::utf8("Disabled (Fastest),2× (Average),4× (Slow),8× (Slowest)")), 0, false, false, true);
	_def("rendering/anti_aliasing/screen_space_roughness_limiter/enabled", true);
	_def_hinted(PropertyInfo(Variant::FLOAT, "rendering/anti_aliasing/screen_space_roughness_limiter/amount", PROPERTY_HINT_RANGE, "0.01,4.0,0.01"), 0.25);
	_def_hinted(PropertyInfo(Variant::FLOAT, "rendering/anti_aliasing/screen_space_roughness_limiter/limit", PROPERTY_HINT_RANGE, "0.01,1.0,0.01"), 0.18);
	_def_hinted(PropertyInfo(Variant::FLOAT, "rendering/anti_aliasing/quality/smaa_edge_detection_threshold", PROPERTY_HINT_RANGE, "0.01,0.2,0.01"), 0.05, true, false);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/scaling_3d/mode", PROPERTY_HINT_ENUM, scaling_modes), 0);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/scaling_3d/mode.ios", PROPERTY_HINT_ENUM, scaling_modes_metalfx), 0, false, true);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/scaling_3d/mode.macos", PROPERTY_HINT_ENUM, scaling_modes_metalfx), 0, false, true);
	_def_hinted(PropertyInfo(Variant::FLOAT, "rendering/scaling_3d/scale", PROPERTY_HINT_RANGE, "0.25,2.0,0.01"), 1.0);
	_def_hinted(PropertyInfo(Variant::FLOAT, "rendering/scaling_3d/fsr_sharpness", PROPERTY_HINT_RANGE, "0,2,0.1"), (double)0.2f);
	_def_hinted(PropertyInfo(Variant::FLOAT, "rendering/textures/default_filters/texture_mipmap_bias", PROPERTY_HINT_RANGE, "-2,2,0.001"), 0.0);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/textures/decals/filter", PROPERTY_HINT_ENUM, "Nearest (Fast),Linear (Fast),Nearest Mipmap (Fast),Linear Mipmap (Fast),Nearest Mipmap Anisotropic (Average),Linear Mipmap Anisotropic (Average)"), 3);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/textures/light_projectors/filter", PROPERTY_HINT_ENUM, "Nearest (Fast),Linear (Fast),Nearest Mipmap (Fast),Linear Mipmap (Fast),Nearest Mipmap Anisotropic (Average),Linear Mipmap Anisotropic (Average)"), 3);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/occlusion_culling/occlusion_rays_per_thread", PROPERTY_HINT_RANGE, "1,2048,1,or_greater"), 512, true, false);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/environment/glow/upscale_mode", PROPERTY_HINT_ENUM, "Linear (Fast),Bicubic (Slow)"), 1);
	_def("rendering/environment/glow/upscale_mode.mobile", 0);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/environment/screen_space_reflection/roughness_quality", PROPERTY_HINT_ENUM, "Disabled (Fastest),Low (Fast),Medium (Average),High (Slow)"), 1);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/environment/subsurface_scattering/subsurface_scattering_quality", PROPERTY_HINT_ENUM, "Disabled (Fastest),Low (Fast),Medium (Average),High (Slow)"), 1);
	_def_hinted(PropertyInfo(Variant::FLOAT, "rendering/environment/subsurface_scattering/subsurface_scattering_scale", PROPERTY_HINT_RANGE, "0.001,1,0.001"), 0.05);
	_def_hinted(PropertyInfo(Variant::FLOAT, "rendering/environment/subsurface_scattering/subsurface_scattering_depth_scale", PROPERTY_HINT_RANGE, "0.001,1,0.001"), 0.01);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/limits/global_shader_variables/buffer_size", PROPERTY_HINT_RANGE, "16,1048576,1"), 65536);
	_def_hinted(PropertyInfo(Variant::FLOAT, "rendering/lightmapping/probe_capture/update_speed", PROPERTY_HINT_RANGE, "0.001,256,0.001"), 15);
	_def_hinted(PropertyInfo(Variant::FLOAT, "rendering/lightmapping/primitive_meshes/texel_size", PROPERTY_HINT_RANGE, "0.001,100,0.001"), 0.2);
	_def("rendering/lightmapping/lightmap_gi/use_bicubic_filter", true);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/global_illumination/sdfgi/probe_ray_count", PROPERTY_HINT_ENUM, "8 (Fastest),16,32,64,96,128 (Slowest)"), 1);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/global_illumination/sdfgi/frames_to_converge", PROPERTY_HINT_ENUM, "5 (Less Latency but Lower Quality),10,15,20,25,30 (More Latency but Higher Quality)"), 5);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/global_illumination/sdfgi/frames_to_update_lights", PROPERTY_HINT_ENUM, "1 (Slower),2,4,8,16 (Faster)"), 2);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/environment/volumetric_fog/volume_size", PROPERTY_HINT_RANGE, "16,512,1"), 64);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/environment/volumetric_fog/volume_depth", PROPERTY_HINT_RANGE, "16,512,1"), 64);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/environment/volumetric_fog/use_filter", PROPERTY_HINT_ENUM, "No (Faster),Yes (Higher Quality)"), 1);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/limits/spatial_indexer/update_iterations_per_frame", PROPERTY_HINT_RANGE, "0,1024,1"), 10, true, false);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/limits/spatial_indexer/threaded_cull_minimum_instances", PROPERTY_HINT_RANGE, "32,65536,1"), 1000, true, false);
	_def_hinted(PropertyInfo(Variant::FLOAT, "rendering/limits/cluster_builder/max_clustered_elements", PROPERTY_HINT_RANGE, "32,8192,1"), 512);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/limits/opengl/max_renderable_elements", PROPERTY_HINT_RANGE, "1024,65536,1"), 65536, true, false);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/limits/opengl/max_renderable_lights", PROPERTY_HINT_RANGE, "2,256,1"), 32, true, false);
	_def_hinted(PropertyInfo(Variant::INT, "rendering/limits/opengl/max_lights_per_object", PROPERTY_HINT_RANGE, "2,1024,1"), 8, true, false);
	_def("xr/shaders/enabled", false, true, false, true);
	_def("debug/shader_language/warnings/enable", true);
	_def("debug/shader_language/warnings/treat_warnings_as_errors", false);
}
