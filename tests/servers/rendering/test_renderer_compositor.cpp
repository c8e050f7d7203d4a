#include "servers/rendering/renderer_compositor.h"
#include "servers/rendering/rendering_server_default.h"

#include "test_error_capture.h"
#include "test_rendering_server_fakes.h"

#include <gtest/gtest.h>

namespace {

class FakeCompositor : public RendererCompositor {
public:
	static inline FakeMaterialStorage material_storage;
	static inline bool finalized = false;
	static inline int initialized = 0;

	RendererUtilities *get_utilities() override { return nullptr; }
	RendererLightStorage *get_light_storage() override { return nullptr; }
	RendererMaterialStorage *get_material_storage() override { return &material_storage; }
	RendererMeshStorage *get_mesh_storage() override { return nullptr; }
	RendererParticlesStorage *get_particles_storage() override { return nullptr; }
	RendererTextureStorage *get_texture_storage() override { return nullptr; }
	RendererGI *get_gi() override { return nullptr; }
	RendererFog *get_fog() override { return nullptr; }
	RendererCanvasRender *get_canvas() override { return nullptr; }
	RendererSceneRender *get_scene() override { return nullptr; }
	void set_boot_image(const Ref<Image> &, const Color &, bool, bool) override {}
	void initialize() override { initialized++; }
	void begin_frame(double) override {}
	void blit_render_targets_to_screen(int, const BlitToScreen *, int) override {}
	bool is_opengl() override { return false; }
	void gl_end_frame(bool) override {}
	void end_frame(bool) override {}
	void finalize() override { finalized = true; }
	uint64_t get_frame_number() const override { return 0; }
	double get_frame_delta_time() const override { return 0; }
	double get_total_time() const override { return 0; }
	bool can_create_resources_async() const override { return true; }

	static RendererCompositor *create_fake() { return memnew(FakeCompositor); }
};

TEST_F(RenderingTest, CompositorIsASingletonAndFollowsTheXrSetting) {
	EXPECT_EQ(RendererCompositor::create(), nullptr); // No back end installed.
	settings->set_setting("xr/shaders/enabled", true);
	{
		FakeCompositor first;
		EXPECT_EQ(RendererCompositor::get_singleton(), &first);
		EXPECT_TRUE(first.is_xr_enabled());
		{
			ErrorCapture errors;
			FakeCompositor second;
			ASSERT_EQ(errors.errors.size(), 1u);
			EXPECT_EQ(errors.errors[0].error, "Condition \"singleton != nullptr\" is true.");
			EXPECT_EQ(errors.errors[0].message, "A RendererCompositor singleton already exists.");
			EXPECT_FALSE(second.is_xr_enabled());
		}
		EXPECT_EQ(RendererCompositor::get_singleton(), &first);
	}
	EXPECT_EQ(RendererCompositor::get_singleton(), nullptr);
}

TEST_F(RenderingTest, ServerPublishesTheCompositorsStoragesAndFreesItAtFinish) {
	RendererCompositor::set_create_func(FakeCompositor::create_fake);
	FakeCompositor::finalized = false;
	FakeCompositor::initialized = 0;
	FakeCompositor::material_storage.parameters.push_back(PropertyInfo(Variant::INT, "count"));
	{
		RenderingServerDefault server;
		server.init();
		EXPECT_EQ(FakeCompositor::initialized, 1);
		ASSERT_NE(RendererCompositor::get_singleton(), nullptr);
		EXPECT_EQ(RenderingGlobals::material_storage, &FakeCompositor::material_storage);
		EXPECT_EQ(server.get_shader_parameter_list(RID()).size(), 1);
		server.finish();
	}
	EXPECT_TRUE(FakeCompositor::finalized);
	EXPECT_EQ(RendererCompositor::get_singleton(), nullptr);
	RendererCompositor::set_create_func(nullptr);
	RenderingGlobals::material_storage = nullptr;
	FakeCompositor::material_storage.parameters.clear();
}

} // namespace
