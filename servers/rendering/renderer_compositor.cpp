#include "servers/rendering/renderer_compositor.h"

#include "core/config/project_settings.h"
#include "servers/rendering/renderer_stand_ins.h"

RendererCompositor *RendererCompositor::singleton = nullptr;
RendererCompositor *(*RendererCompositor::_create_func)() = nullptr;

RendererCompositor *RendererCompositor::create() {
	// No back end installed: nothing to create.
	if (!_create_func) {
		return nullptr;
	}
	return _create_func();
}

RendererCompositor::RendererCompositor() {
	xr_enabled = false;
	ERR_FAIL_COND_MSG(singleton != nullptr, "A RendererCompositor singleton already exists.");
	singleton = this;

	const int xr_mode = rendering_xr_mode();
	if (xr_mode == 0) {
		xr_enabled = GLOBAL_GET("xr/shaders/enabled");
	} else {
		xr_enabled = xr_mode == 2;
	}
}

RendererCompositor::~RendererCompositor() {
	// A refused second compositor leaves the first one registered.
	if (singleton == this) {
		singleton = nullptr;
	}
}
