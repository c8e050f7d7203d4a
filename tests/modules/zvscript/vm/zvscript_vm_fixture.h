#pragma once

// Builds function records through the bytecode generator and runs them, with the class
// registry and the language set up once for the whole binary.

// The static method binder must be visible before the class registry's templates.
#include "core/object/method_bind.h"

#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "modules/zvscript/zvscript.h"
#include "modules/zvscript/zvscript_byte_codegen.h"
#include "modules/zvscript/zvscript_utility_functions.h"

#include <gtest/gtest.h>

typedef ZVScriptCodeGenerator::Address Addr;

inline ZVScriptDataType T(Variant::Type p_type) {
	return ZVScriptDataType::make_builtin(p_type);
}

inline void zvvm_register_classes() {
	static bool done = false;
	if (done) {
		return;
	}
	done = true;
	if (!ClassDB::class_exists("Object")) {
		ClassDB::register_class<Object>();
	}
	if (!ClassDB::class_exists("RefCounted")) {
		ClassDB::register_class<RefCounted>();
	}
	if (!ClassDB::class_exists("Resource")) {
		ClassDB::register_class<Resource>();
	}
	if (!ClassDB::class_exists("Script")) {
		ClassDB::register_abstract_class<Script>();
	}
	if (!ClassDB::class_exists("ScriptLanguage")) {
		ClassDB::register_abstract_class<ScriptLanguage>();
	}
	ClassDB::register_class<ZVScript>();
	ClassDB::register_class<ZVScriptNativeClass>();
	ClassDB::register_class<ZVScriptFunctionState>();
	ClassDB::register_abstract_class<ZVScriptLanguage>();
}

class ZVScriptVMTest : public ::testing::Test {
protected:
	static ZVScriptLanguage *language;
	Ref<ZVScript> script;

	static void SetUpTestSuite() {
		zvvm_register_classes();
		if (!language) {
			language = memnew(ZVScriptLanguage);
			ZVScriptUtilityFunctions::register_functions();
		}
	}

	void SetUp() override {
		script.instantiate();
		// Stands for a class that compiled: calls by name on it reach its functions.
		script->valid = true;
		ZVScriptLanguage::set_thread_debug_error(String());
		language->set_track_call_stack(false);
		language->set_max_call_stack(1024);
	}

	void TearDown() override {
		script->clear();
		script.unref();
	}

	// Adds the finished record to the test script so calls by name find it.
	ZVScriptFunction *add(ZVScriptByteCodeGenerator &p_gen) {
		ZVScriptFunction *f = p_gen.write_end();
		script->add_member_function(f);
		return f;
	}

	static Variant run(ZVScriptFunction *p_function, std::initializer_list<Variant> p_args, Callable::CallError *r_error = nullptr, ZVScriptInstance *p_instance = nullptr) {
		std::vector<Variant> args(p_args);
		std::vector<const Variant *> ptrs;
		for (const Variant &v : args) {
			ptrs.push_back(&v);
		}
		Callable::CallError ce;
		Variant ret = p_function->call(p_instance, ptrs.empty() ? nullptr : ptrs.data(), int(ptrs.size()), ce);
		if (r_error) {
			*r_error = ce;
		}
		return ret;
	}
};
