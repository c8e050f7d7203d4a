#pragma once

// Stands in for the render-side components until they exist: the display
// server's graphics-context hand-over, the XR mode and the operation sets of the scene
// culler, canvas culler, viewport manager and renderer storages that the server
// forwards to. Each interface lists only the operations the server already
// forwards; the real components replace this file.

#include "servers/rendering/rendering_server.h"

// The display server gives up and takes the graphics context on these calls;
// without one there is nothing to hand over.
inline void rendering_release_graphics_context() {}
inline void rendering_make_window_context_current(int p_window) { (void)p_window; }

// The XR mode chosen on the command line (0 default, 1 off, 2 on); without an
// XR server it is the default.
inline int rendering_xr_mode() { return 0; }

class RenderingMethod {
public:
	virtual RID instance_allocate() = 0;
	virtual void instance_initialize(RID p_rid) = 0;
	virtual void instance_set_base(RID p_instance, RID p_base) = 0;
	virtual void instance_set_scenario(RID p_instance, RID p_scenario) = 0;
	virtual void instance_geometry_get_shader_parameter_list(RID p_instance, List<PropertyInfo> *p_parameters) const = 0;
	virtual TypedArray<Image> bake_render_uv2(RID p_base, const TypedArray<RID> &p_material_overrides, const Size2i &p_image_size) = 0;
	virtual bool free(RID p_rid) = 0;
	virtual ~RenderingMethod() = default;
};

class RendererCanvasCull {
public:
	virtual void canvas_item_get_instance_shader_parameter_list(RID p_item, List<PropertyInfo> *p_parameters) const = 0;
	virtual bool free(RID p_rid) = 0;
	virtual ~RendererCanvasCull() = default;
};

class RendererViewport {
public:
	virtual bool free(RID p_rid) = 0;
	virtual ~RendererViewport() = default;
};

class RendererUtilities {
public:
	virtual bool free(RID p_rid) = 0;
	virtual ~RendererUtilities() = default;
};

class RendererMaterialStorage {
public:
	virtual void shader_get_parameter_list(RID p_shader, List<PropertyInfo> *p_param_list) const = 0;
	virtual ~RendererMaterialStorage() = default;
};

class RendererTextureStorage {
public:
	virtual void texture_debug_usage(List<RenderingServer::TextureInfo> *r_info_list) = 0;
	virtual ~RendererTextureStorage() = default;
};
