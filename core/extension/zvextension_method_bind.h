#pragma once

#include "core/extension/zvextension_interface.h"
#include "core/object/method_bind.h"
#include "core/templates/list.h"

// A method an extension library registered: every call goes to the library's functions.
class ZVExtensionMethodBind : public MethodBind {
	ZVExtensionClassMethodCall call_func = nullptr;
	ZVExtensionClassMethodValidatedCall validated_call_func = nullptr;
	ZVExtensionClassMethodPtrCall ptrcall_func = nullptr;
	void *method_userdata = nullptr;
	bool vararg = false;
	uint32_t argument_count_copy = 0;
	PropertyInfo return_value_info;
	uint32_t return_value_metadata = 0;
	List<PropertyInfo> arguments_info;
	List<int32_t> arguments_metadata;

	void *_instance_of(Object *p_object) const;

protected:
	virtual Variant::Type compute_argument_type(int p_argument) const override;
	virtual PropertyInfo compute_argument_info(int p_argument) const override;

public:
	virtual Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override;
	virtual void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override;
	virtual void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override;
	virtual bool is_vararg() const override { return vararg; }

	void update(const ZVExtensionClassMethodInfo *p_method_info);
	uint32_t get_return_value_metadata() const { return return_value_metadata; }
	int32_t get_argument_metadata(int p_index) const;

	explicit ZVExtensionMethodBind(const ZVExtensionClassMethodInfo *p_method_info);
};
