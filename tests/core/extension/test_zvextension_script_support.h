#pragma once

// A script language written in the tests and registered the way a library registers
// one: extension classes derived from ScriptExtension and ScriptLanguageExtension whose
// overridable virtuals are answered by per-test functions.

#include "zvextension_test_support.h"

#include "core/extension/script_language_extension.h"
#include "core/extension/zvextension_script_instance.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zvscript_test {

inline std::string S(const String &p_s) {
	return p_s.utf8().get_data();
}

// One virtual's implementation: (library instance, argument pointers, result pointer).
typedef std::function<void(void *, const void *const *, void *)> Impl;

// The library's side of one extension class.
struct FakeClass {
	StringName name;
	StringName base;
	std::map<std::string, Impl> impls;
	std::vector<std::pair<std::string, uint32_t>> lookups;
	int created = 0;
	int freed = 0;

	FakeClass(const char *p_name, const char *p_base) :
			name(p_name), base(p_base) {}
};

// The library's data for one object.
struct FakeInstance {
	int serial = 0;
};

inline ZVExtensionObjectPtr fake_create2(void *p_userdata, ZVExtensionBool p_notify) {
	FakeClass *c = static_cast<FakeClass *>(p_userdata);
	Object *o = ClassDB::instantiate_without_postinitialization(c->base);
	FakeInstance *data = new FakeInstance;
	data->serial = ++c->created;
	ClassDB::set_object_extension_instance(o, c->name, data);
	if (p_notify) {
		postinitialize_object(o);
	}
	return o;
}

inline ZVExtensionObjectPtr fake_create(void *p_userdata) {
	return fake_create2(p_userdata, true);
}

inline void fake_free(void *p_userdata, ZVExtensionClassInstancePtr p_instance) {
	static_cast<FakeClass *>(p_userdata)->freed++;
	delete static_cast<FakeInstance *>(p_instance);
}

inline void *fake_call_data2(void *p_userdata, ZVExtensionConstStringNamePtr p_name, uint32_t p_hash) {
	FakeClass *c = static_cast<FakeClass *>(p_userdata);
	const std::string name = S(*static_cast<const StringName *>(p_name));
	c->lookups.push_back({ name, p_hash });
	auto it = c->impls.find(name);
	return it == c->impls.end() ? nullptr : &it->second;
}

inline void fake_call_with_data(ZVExtensionClassInstancePtr p_instance, ZVExtensionConstStringNamePtr, void *p_data, const ZVExtensionConstTypePtr *p_args, ZVExtensionTypePtr r_ret) {
	(*static_cast<Impl *>(p_data))(p_instance, reinterpret_cast<const void *const *>(p_args), r_ret);
}

// Argument and result access in the pointer-call encoding.
template <typename T>
const T &arg(const void *const *p_args, int p_index) {
	return *static_cast<const T *>(p_args[p_index]);
}
inline int64_t arg_int(const void *const *p_args, int p_index) {
	return *static_cast<const int64_t *>(p_args[p_index]);
}
inline bool arg_bool(const void *const *p_args, int p_index) {
	return *static_cast<const uint8_t *>(p_args[p_index]) != 0;
}
inline Object *arg_object(const void *const *p_args, int p_index) {
	return *static_cast<Object *const *>(p_args[p_index]);
}
template <typename T>
void set_ret(void *r_ret, const T &p_value) {
	*static_cast<T *>(r_ret) = p_value;
}
inline void ret_bool(void *r_ret, bool p_value) {
	*static_cast<uint8_t *>(r_ret) = p_value ? 1 : 0;
}
inline void ret_int(void *r_ret, int64_t p_value) {
	*static_cast<int64_t *>(r_ret) = p_value;
}

class ScriptExtensionFixture : public ZVExtensionFixture {
protected:
	Ref<ZVExtension> library;
	FakeClass script_class{ "TestExtScript", "ScriptExtension" };
	FakeClass language_class{ "TestExtLanguage", "ScriptLanguageExtension" };
	std::vector<FakeClass *> registered;
	// Classes a test adds; they outlive the test body because the tear-down unregisters them.
	std::vector<std::unique_ptr<FakeClass>> extra_classes;

	FakeClass &new_class(const char *p_name, const char *p_base) {
		extra_classes.push_back(std::make_unique<FakeClass>(p_name, p_base));
		return *extra_classes.back();
	}

	void SetUp() override {
		ZVExtensionFixture::SetUp();
		ClassDB::register_class<Resource>();
		ClassDB::register_abstract_class<Script>();
		ClassDB::register_abstract_class<ScriptLanguage>();
		ClassDB::register_class<ScriptExtension>(true);
		ClassDB::register_class<ScriptLanguageExtension>(true);
		library.instantiate();
		register_class(script_class);
		register_class(language_class);
	}

	void TearDown() override {
		for (FakeClass *c : registered) {
			auto unregister = (ZVExtensionInterfaceClassdbUnregisterExtensionClass)ZVExtension::get_proc_address("classdb_unregister_extension_class");
			unregister(library.ptr(), &c->name);
		}
		library.unref();
		ZVExtensionFixture::TearDown();
	}

	// The current registration form: lookups by name and signature hash, calls with data.
	void register_class(FakeClass &p_class) {
		ZVExtensionClassCreationInfo5 info = {};
		info.is_exposed = true;
		info.create_instance_func = fake_create2;
		info.free_instance_func = fake_free;
		info.get_virtual_call_data_func = fake_call_data2;
		info.call_virtual_with_data_func = fake_call_with_data;
		info.class_userdata = &p_class;
		register_class(p_class, info);
	}

	void register_class(FakeClass &p_class, const ZVExtensionClassCreationInfo5 &p_info) {
		auto register5 = (ZVExtensionInterfaceClassdbRegisterExtensionClass5)ZVExtension::get_proc_address("classdb_register_extension_class5");
		register5(library.ptr(), &p_class.name, &p_class.base, &p_info);
		registered.push_back(&p_class);
	}

	Ref<ScriptExtension> make_script(FakeClass &p_class) {
		return Ref<ScriptExtension>(Object::cast_to<ScriptExtension>(ClassDB::instantiate(p_class.name)));
	}

	Ref<ScriptExtension> make_script() { return make_script(script_class); }

	// Languages are plain objects: the caller deletes them.
	ScriptLanguageExtension *make_language() {
		return Object::cast_to<ScriptLanguageExtension>(ClassDB::instantiate(language_class.name));
	}
};

} // namespace zvscript_test
