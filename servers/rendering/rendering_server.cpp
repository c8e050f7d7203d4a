#include "servers/rendering/rendering_server.h"

#include "core/io/image.h"
#include "core/os/os.h"
#include "core/variant/dictionary.h"

RenderingServer *RenderingServer::singleton = nullptr;
RenderingServer *(*RenderingServer::creation_function)() = nullptr;

RenderingServer *RenderingServer::create() {
	ERR_FAIL_COND_V(singleton, nullptr);
	if (creation_function) {
		return creation_function();
	}
	return nullptr;
}

RenderingServer::RenderingServer() {
	singleton = this;
}

RenderingServer::~RenderingServer() {
	singleton = nullptr;
}

RID RenderingServer::instance_create2(RID p_base, RID p_scenario) {
	const RID instance = instance_create();
	instance_set_base(instance, p_base);
	instance_set_scenario(instance, p_scenario);
	return instance;
}

Rect2 RenderingServer::debug_canvas_item_get_rect(RID p_item) {
	(void)p_item;
	return Rect2();
}

String RenderingServer::get_current_rendering_driver_name() const {
	return OS::get_singleton()->get_rendering_driver_name();
}

String RenderingServer::get_current_rendering_method() const {
	return OS::get_singleton()->get_rendering_method();
}

TypedArray<Dictionary> RenderingServer::get_shader_parameter_list(RID p_shader) const {
	List<PropertyInfo> list;
	shader_fill_parameter_list(p_shader, &list);
	return property_list_to_array(list);
}

TypedArray<Dictionary> RenderingServer::instance_geometry_get_shader_parameter_list(RID p_instance) const {
	List<PropertyInfo> list;
	instance_geometry_fill_shader_parameter_list(p_instance, &list);
	return property_list_to_array(list);
}

TypedArray<Dictionary> RenderingServer::canvas_item_get_instance_shader_parameter_list(RID p_item) const {
	List<PropertyInfo> list;
	canvas_item_fill_instance_shader_parameter_list(p_item, &list);
	return property_list_to_array(list);
}

Array RenderingServer::texture_debug_usage_to_array() {
	List<TextureInfo> list;
	texture_fill_debug_usage_list(&list);
	Array arr;
	for (const TextureInfo &E : list) {
		Dictionary dict;
		dict["texture"] = E.texture;
		dict["width"] = E.width;
		dict["height"] = E.height;
		dict["depth"] = E.depth;
		dict["format"] = E.format;
		dict["bytes"] = E.bytes;
		dict["path"] = E.path;
		arr.push_back(dict);
	}
	return arr;
}

TypedArray<Image> RenderingServer::bake_render_uv2_from_array(RID p_base, const Array &p_materials, const Size2i &p_image_size) {
	TypedArray<RID> materials;
	for (int i = 0; i < p_materials.size(); i++) {
		materials.push_back(p_materials[i]);
	}
	return bake_render_uv2(p_base, materials, p_image_size);
}

ShaderLanguage::DataType RenderingServer::global_shader_parameter_type_to_shader_type(GlobalShaderParameterType p_type) {
	static const ShaderLanguage::DataType types[GLOBAL_VAR_TYPE_MAX] = {
		ShaderLanguage::TYPE_BOOL, // GLOBAL_VAR_TYPE_BOOL
		ShaderLanguage::TYPE_BVEC2,
		ShaderLanguage::TYPE_BVEC3,
		ShaderLanguage::TYPE_BVEC4,
		ShaderLanguage::TYPE_INT, // GLOBAL_VAR_TYPE_INT
		ShaderLanguage::TYPE_IVEC2,
		ShaderLanguage::TYPE_IVEC3,
		ShaderLanguage::TYPE_IVEC4,
		ShaderLanguage::TYPE_IVEC4, // GLOBAL_VAR_TYPE_RECT2I
		ShaderLanguage::TYPE_UINT,
		ShaderLanguage::TYPE_UVEC2,
		ShaderLanguage::TYPE_UVEC3,
		ShaderLanguage::TYPE_UVEC4,
		ShaderLanguage::TYPE_FLOAT, // GLOBAL_VAR_TYPE_FLOAT
		ShaderLanguage::TYPE_VEC2,
		ShaderLanguage::TYPE_VEC3,
		ShaderLanguage::TYPE_VEC4,
		ShaderLanguage::TYPE_VEC4, // GLOBAL_VAR_TYPE_COLOR
		ShaderLanguage::TYPE_VEC4, // GLOBAL_VAR_TYPE_RECT2
		ShaderLanguage::TYPE_MAT2,
		ShaderLanguage::TYPE_MAT3,
		ShaderLanguage::TYPE_MAT4,
		ShaderLanguage::TYPE_MAT3, // GLOBAL_VAR_TYPE_TRANSFORM_2D
		ShaderLanguage::TYPE_MAT4, // GLOBAL_VAR_TYPE_TRANSFORM
		ShaderLanguage::TYPE_SAMPLER2D,
		ShaderLanguage::TYPE_SAMPLER2DARRAY,
		ShaderLanguage::TYPE_SAMPLER3D,
		ShaderLanguage::TYPE_SAMPLERCUBE,
		ShaderLanguage::TYPE_SAMPLEREXT,
	};
	if (p_type < 0 || p_type >= GLOBAL_VAR_TYPE_MAX) {
		return ShaderLanguage::TYPE_MAX;
	}
	return types[p_type];
}

void RenderingServer::release_cached_resources() {
	if (test_texture.is_valid()) {
		free_rid(test_texture);
	}
	if (white_texture.is_valid()) {
		free_rid(white_texture);
	}
	if (test_material.is_valid()) {
		free_rid(test_material);
	}
}

void RenderingServer::_bind_methods() {
	_bind_constants();
}
