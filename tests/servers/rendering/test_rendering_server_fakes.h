#pragma once

// A scene culler, canvas culler and storages that record what the server
// forwards to them, installed in the render-side globals for one test.

#include "core/config/project_settings.h"
#include "core/os/thread.h"
#include "core/templates/rid_owner.h"
#include "servers/rendering/renderer_stand_ins.h"
#include "servers/rendering/rendering_server_globals.h"

#include "tests/core/os/test_os_double.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

inline std::string utf8(const String &p_str) {
	return std::string(p_str.utf8().get_data());
}

// The server defines its settings when constructed: each test gets fresh ones.
class RenderingTest : public ::testing::Test {
protected:
	TestOS *os = nullptr;
	ProjectSettings *settings = nullptr;

	void SetUp() override {
		// As start-up does: the server's own thread is the main thread until a render thread exists.
		Thread::adopt_main_thread();
		os = new TestOS;
		settings = memnew(ProjectSettings);
	}
	void TearDown() override {
		memdelete(settings);
		delete os;
	}
};

struct FakeInstance {
	RID base;
	RID scenario;
};

class FakeScene : public RenderingMethod {
public:
	RID_Alloc<FakeInstance, true> instances;
	std::vector<RID> freed;
	std::atomic<Thread::ID> last_caller = 0;

	RID instance_allocate() override { return instances.allocate_rid(); }
	void instance_initialize(RID p_rid) override {
		last_caller = Thread::get_caller_id();
		instances.initialize_rid(p_rid);
	}
	void instance_set_base(RID p_instance, RID p_base) override {
		last_caller = Thread::get_caller_id();
		FakeInstance *instance = instances.get_or_null(p_instance);
		ERR_FAIL_NULL(instance);
		instance->base = p_base;
	}
	void instance_set_scenario(RID p_instance, RID p_scenario) override {
		FakeInstance *instance = instances.get_or_null(p_instance);
		ERR_FAIL_NULL(instance);
		instance->scenario = p_scenario;
	}
	void instance_geometry_get_shader_parameter_list(RID p_instance, List<PropertyInfo> *p_parameters) const override {
		const FakeInstance *instance = instances.get_or_null(p_instance);
		ERR_FAIL_NULL(instance);
		// One parameter per instance, named after what the instance holds.
		p_parameters->push_back(PropertyInfo(Variant::INT, instance->base.is_valid() ? "with_base" : "without_base"));
	}
	TypedArray<Image> bake_render_uv2(RID p_base, const TypedArray<RID> &p_material_overrides, const Size2i &p_image_size) override {
		(void)p_base;
		(void)p_image_size;
		last_materials = p_material_overrides;
		return TypedArray<Image>();
	}
	bool free(RID p_rid) override {
		freed.push_back(p_rid);
		if (instances.owns(p_rid)) {
			instances.free(p_rid);
		}
		return true;
	}
	~FakeScene() override {
		for (const RID &rid : instances.list_owned_rids()) {
			instances.free(rid);
		}
	}

	Array last_materials;
};

class FakeMaterialStorage : public RendererMaterialStorage {
public:
	Vector<PropertyInfo> parameters;
	void shader_get_parameter_list(RID p_shader, List<PropertyInfo> *p_param_list) const override {
		(void)p_shader;
		for (const PropertyInfo &info : parameters) {
			p_param_list->push_back(info);
		}
	}
};

class FakeTextureStorage : public RendererTextureStorage {
public:
	void texture_debug_usage(List<RenderingServer::TextureInfo> *r_info_list) override {
		RenderingServer::TextureInfo info;
		info.width = 64;
		info.height = 32;
		info.depth = 1;
		info.format = 5;
		info.bytes = 8192;
		info.path = "res://icon.png";
		r_info_list->push_back(info);
	}
};

// Installs the fakes for the life of the object and clears the globals after.
struct FakeRenderSide {
	FakeScene scene;
	FakeMaterialStorage material_storage;
	FakeTextureStorage texture_storage;

	FakeRenderSide() {
		RenderingGlobals::scene = &scene;
		RenderingGlobals::material_storage = &material_storage;
		RenderingGlobals::texture_storage = &texture_storage;
	}
	~FakeRenderSide() {
		RenderingGlobals::scene = nullptr;
		RenderingGlobals::material_storage = nullptr;
		RenderingGlobals::texture_storage = nullptr;
	}
};
