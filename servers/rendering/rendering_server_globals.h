#pragma once

// Process-wide pointers to the render-side objects. The server thread writes
// them once when it creates the renderers, before any other command runs; every
// render-side component reads them to reach the others. They are left as they
// are at shut-down.

class RendererCanvasCull;
class RendererViewport;
class RenderingMethod;
class RendererCameraAttributes;
class RendererCompositor;
class RendererUtilities;
class RendererLightStorage;
class RendererMaterialStorage;
class RendererMeshStorage;
class RendererParticlesStorage;
class RendererTextureStorage;
class RendererGI;
class RendererFog;
class RendererCanvasRender;

class RenderingGlobals {
public:
	static inline bool threaded = false;

	static inline RendererCanvasCull *canvas = nullptr;
	static inline RendererViewport *viewport = nullptr;
	static inline RenderingMethod *scene = nullptr;
	static inline RendererCameraAttributes *camera_attributes = nullptr;
	static inline RendererCompositor *rasterizer = nullptr;

	static inline RendererUtilities *utilities = nullptr;
	static inline RendererLightStorage *light_storage = nullptr;
	static inline RendererMaterialStorage *material_storage = nullptr;
	static inline RendererMeshStorage *mesh_storage = nullptr;
	static inline RendererParticlesStorage *particles_storage = nullptr;
	static inline RendererTextureStorage *texture_storage = nullptr;
	static inline RendererGI *gi = nullptr;
	static inline RendererFog *fog = nullptr;
	static inline RendererCanvasRender *canvas_render = nullptr;
};
