#pragma once

// The root of a renderer back end. The rendering server creates exactly one on
// its server thread and reaches every storage and renderer through it. Which
// back end is created is decided before the server exists, by installing the
// creation function.

#include "core/io/image.h"
#include "core/math/color.h"

class RendererUtilities;
class RendererLightStorage;
class RendererMaterialStorage;
class RendererMeshStorage;
class RendererParticlesStorage;
class RendererTextureStorage;
class RendererGI;
class RendererFog;
class RendererCanvasRender;
class RendererSceneRender;
struct BlitToScreen;

class RendererCompositor {
	static RendererCompositor *singleton;

protected:
	static RendererCompositor *(*_create_func)();
	bool xr_enabled = false;

public:
	// True when the installed back end is the OpenGL compatibility renderer.
	static inline bool low_end = false;

	static RendererCompositor *get_singleton() { return singleton; }
	static void set_create_func(RendererCompositor *(*p_create_func)()) { _create_func = p_create_func; }
	static RendererCompositor *create();

	virtual RendererUtilities *get_utilities() = 0;
	virtual RendererLightStorage *get_light_storage() = 0;
	virtual RendererMaterialStorage *get_material_storage() = 0;
	virtual RendererMeshStorage *get_mesh_storage() = 0;
	virtual RendererParticlesStorage *get_particles_storage() = 0;
	virtual RendererTextureStorage *get_texture_storage() = 0;
	virtual RendererGI *get_gi() = 0;
	virtual RendererFog *get_fog() = 0;
	virtual RendererCanvasRender *get_canvas() = 0;
	virtual RendererSceneRender *get_scene() = 0;

	virtual void set_boot_image(const Ref<Image> &p_image, const Color &p_color, bool p_scale, bool p_use_filter = true) = 0;

	virtual void initialize() = 0;
	virtual void begin_frame(double p_frame_step) = 0;

	virtual void blit_render_targets_to_screen(int p_screen, const BlitToScreen *p_render_targets, int p_amount) = 0;

	virtual bool is_opengl() = 0;
	virtual void gl_end_frame(bool p_swap_buffers) = 0;
	virtual void end_frame(bool p_present) = 0;
	virtual void finalize() = 0;
	virtual uint64_t get_frame_number() const = 0;
	virtual double get_frame_delta_time() const = 0;
	virtual double get_total_time() const = 0;
	virtual bool can_create_resources_async() const = 0;

	bool is_xr_enabled() const { return xr_enabled; }

	RendererCompositor();
	virtual ~RendererCompositor();
};
