#pragma once

// The code generator that emits the interpreter's instruction words into a function record.

#include "core/templates/rb_map.h"
#include "core/templates/rb_set.h"
#include "modules/zvscript/zvscript_codegen.h"

#include <map>
#include <vector>

class ZVScriptByteCodeGenerator : public ZVScriptCodeGenerator {
	struct StackSlot {
		Variant::Type type = Variant::NIL;
		bool can_contain_object = true;
		Vector<int> patch_positions;
	};

	// Constants are one pool entry per value of one type: 1 and 1.0 differ, NaNs match.
	struct ConstantHasher {
		static uint32_t hash(const Variant &p_variant) { return p_variant.hash(); }
	};
	struct ConstantComparator {
		static bool compare(const Variant &p_lhs, const Variant &p_rhs) { return p_lhs.get_type() == p_rhs.get_type() && p_lhs.hash_compare(p_rhs); }
	};

	bool ended = false;
	ZVScriptFunction *function = nullptr;

	Vector<int> opcodes;
	int live_locals = 0;
	List<int> saved_local_counts;
	RBSet<int> dirty_locals;
	Vector<StackSlot> temporaries;
	List<int> used_temporaries;
	Vector<int> pending_clear_temporaries;
	std::map<int, List<int>> temporary_pools;
	List<ZVScriptFunction::StackDebug> debug_records;
	List<HashMap<StringName, int>> saved_block_names;
	HashMap<StringName, int> block_names;

	int max_locals = 0;
	int current_line = 0;
	int max_instruction_args = 0;

	HashMap<Variant, int, ConstantHasher, ConstantComparator> constant_map;
	HashMap<StringName, int> name_map;
	RBMap<void *, int> operator_func_map;
	RBMap<void *, int> setter_map;
	RBMap<void *, int> getter_map;
	RBMap<void *, int> keyed_setter_map;
	RBMap<void *, int> keyed_getter_map;
	RBMap<void *, int> indexed_setter_map;
	RBMap<void *, int> indexed_getter_map;
	RBMap<void *, int> builtin_method_map;
	RBMap<void *, int> constructor_map;
	RBMap<void *, int> utility_map;
	RBMap<void *, int> zvs_utility_map;
	RBMap<void *, int> method_bind_map;
	RBMap<void *, int> lambda_map;

	List<int> if_jmp_addrs;
	List<int> logic_op_jump_pos1;
	List<int> logic_op_jump_pos2;
	List<Address> ternary_result;
	List<int> ternary_jump_fail_pos;
	List<int> ternary_jump_skip_pos;
	List<int> while_jmp_addrs;
	List<int> for_jmp_addrs;
	List<int> continue_addrs;
	List<List<int>> current_breaks_to_patch;
	List<Address> for_counter_variables;
	List<Address> for_container_variables;
	List<Address> for_range_from_variables;
	List<Address> for_range_to_variables;
	List<Address> for_range_step_variables;

	static int table_index(RBMap<void *, int> &p_map, void *p_key);

	void append_opcode(ZVScriptFunction::Opcode p_code) { opcodes.push_back(p_code); }
	void append_opcode_and_argcount(ZVScriptFunction::Opcode p_code, int p_argument_count) {
		opcodes.push_back(p_code);
		opcodes.push_back(p_argument_count);
		max_instruction_args = MAX(max_instruction_args, p_argument_count);
	}
	void append(int p_code) { opcodes.push_back(p_code); }
	void append(const Address &p_address);
	void append_name(const StringName &p_name) { opcodes.push_back(add_or_get_name(p_name)); }
	void append_script_constant(const ZVScriptDataType &p_type);
	void append_native_class_constant(const StringName &p_class);
	void append_element_descriptor(const ZVScriptDataType &p_element);
	void append_container_descriptors(const ZVScriptDataType &p_type);
	void patch_jump(int p_address) { opcodes.edit[p_address] = opcodes.size(); }

	Address call_target(const Address &p_target, bool p_is_nil_target_allowed = true, const ZVScriptDataType &p_type = ZVScriptDataType());
	void release_call_target(const Address &p_given, const Address &p_used);
	void result_adjust(const Address &p_target, Variant::Type p_type);

public:
	virtual uint32_t add_parameter(const StringName &p_name, bool p_is_optional, const ZVScriptDataType &p_type) override;
	virtual uint32_t add_local(const StringName &p_name, const ZVScriptDataType &p_type) override;
	virtual uint32_t add_local_constant(const StringName &p_name, const Variant &p_constant) override;
	virtual uint32_t add_or_get_constant(const Variant &p_constant) override;
	virtual uint32_t add_or_get_name(const StringName &p_name) override;
	virtual uint32_t add_temporary(const ZVScriptDataType &p_type = ZVScriptDataType()) override;
	virtual void pop_temporary() override;
	virtual void clean_temporaries() override;
	virtual void clear_address(const Address &p_address) override;
	virtual bool is_local_dirty(const Address &p_address) const override;

	virtual void start_parameters() override;
	virtual void end_parameters() override;

	virtual void start_block() override;
	virtual void end_block() override;

	virtual void write_start(ZVScript *p_script, const StringName &p_function_name, bool p_static, Variant p_rpc_config, const ZVScriptDataType &p_return_type) override;
	virtual ZVScriptFunction *write_end() override;

	virtual void set_initial_line(int p_line) override;

	virtual void write_type_adjust(const Address &p_target, Variant::Type p_new_type) override;
	virtual void write_unary_operator(const Address &p_target, Variant::Operator p_operator, const Address &p_left_operand) override;
	virtual void write_binary_operator(const Address &p_target, Variant::Operator p_operator, const Address &p_left_operand, const Address &p_right_operand) override;
	virtual void write_type_test(const Address &p_target, const Address &p_source, const ZVScriptDataType &p_type) override;
	virtual void write_and_left_operand(const Address &p_left_operand) override;
	virtual void write_and_right_operand(const Address &p_right_operand) override;
	virtual void write_end_and(const Address &p_target) override;
	virtual void write_or_left_operand(const Address &p_left_operand) override;
	virtual void write_or_right_operand(const Address &p_right_operand) override;
	virtual void write_end_or(const Address &p_target) override;
	virtual void write_start_ternary(const Address &p_target) override;
	virtual void write_ternary_condition(const Address &p_condition) override;
	virtual void write_ternary_true_expr(const Address &p_expr) override;
	virtual void write_ternary_false_expr(const Address &p_expr) override;
	virtual void write_end_ternary() override;
	virtual void write_set(const Address &p_target, const Address &p_index, const Address &p_source) override;
	virtual void write_get(const Address &p_target, const Address &p_index, const Address &p_source) override;
	virtual void write_set_named(const Address &p_target, const StringName &p_name, const Address &p_source) override;
	virtual void write_get_named(const Address &p_target, const StringName &p_name, const Address &p_source) override;
	virtual void write_set_member(const Address &p_value, const StringName &p_name) override;
	virtual void write_get_member(const Address &p_target, const StringName &p_name) override;
	virtual void write_set_static_variable(const Address &p_value, const Address &p_class, int p_index) override;
	virtual void write_get_static_variable(const Address &p_target, const Address &p_class, int p_index) override;
	virtual void write_assign(const Address &p_target, const Address &p_source) override;
	virtual void write_assign_with_conversion(const Address &p_target, const Address &p_source) override;
	virtual void write_assign_null(const Address &p_target) override;
	virtual void write_assign_true(const Address &p_target) override;
	virtual void write_assign_false(const Address &p_target) override;
	virtual void write_assign_default_parameter(const Address &p_dst, const Address &p_src, bool p_use_conversion) override;
	virtual void write_store_global(const Address &p_dst, int p_global_index) override;
	virtual void write_store_named_global(const Address &p_dst, const StringName &p_global) override;
	virtual void write_cast(const Address &p_target, const Address &p_source, const ZVScriptDataType &p_type) override;
	virtual void write_call(const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) override;
	virtual void write_super_call(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) override;
	virtual void write_call_async(const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) override;
	virtual void write_call_utility(const Address &p_target, const StringName &p_function, const Vector<Address> &p_arguments) override;
	virtual void write_call_zvscript_utility(const Address &p_target, const StringName &p_function, const Vector<Address> &p_arguments) override;
	virtual void write_call_builtin_type(const Address &p_target, const Address &p_base, Variant::Type p_type, const StringName &p_method, const Vector<Address> &p_arguments) override;
	virtual void write_call_builtin_type_static(const Address &p_target, Variant::Type p_type, const StringName &p_method, const Vector<Address> &p_arguments) override;
	virtual void write_call_native_static(const Address &p_target, const StringName &p_class, const StringName &p_method, const Vector<Address> &p_arguments) override;
	virtual void write_call_native_static_validated(const Address &p_target, MethodBind *p_method, const Vector<Address> &p_arguments) override;
	virtual void write_call_method_bind(const Address &p_target, const Address &p_base, MethodBind *p_method, const Vector<Address> &p_arguments) override;
	virtual void write_call_method_bind_validated(const Address &p_target, const Address &p_base, MethodBind *p_method, const Vector<Address> &p_arguments) override;
	virtual void write_call_self(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) override;
	virtual void write_call_self_async(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) override;
	virtual void write_call_script_method(const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) override;
	virtual void write_lambda(const Address &p_target, ZVScriptFunction *p_function, const Vector<Address> &p_captures, bool p_use_self) override;
	virtual void write_construct(const Address &p_target, Variant::Type p_type, const Vector<Address> &p_arguments) override;
	virtual void write_construct_array(const Address &p_target, const Vector<Address> &p_arguments) override;
	virtual void write_construct_typed_array(const Address &p_target, const ZVScriptDataType &p_element_type, const Vector<Address> &p_arguments) override;
	virtual void write_construct_dictionary(const Address &p_target, const Vector<Address> &p_arguments) override;
	virtual void write_construct_typed_dictionary(const Address &p_target, const ZVScriptDataType &p_key_type, const ZVScriptDataType &p_value_type, const Vector<Address> &p_arguments) override;
	virtual void write_await(const Address &p_target, const Address &p_operand) override;
	virtual void write_if(const Address &p_condition) override;
	virtual void write_else() override;
	virtual void write_endif() override;
	virtual void write_jump_if_shared(const Address &p_value) override;
	virtual void write_end_jump_if_shared() override;
	virtual void start_for(const ZVScriptDataType &p_iterator_type, const ZVScriptDataType &p_list_type, bool p_is_range) override;
	virtual void write_for_list_assignment(const Address &p_list) override;
	virtual void write_for_range_assignment(const Address &p_from, const Address &p_to, const Address &p_step) override;
	virtual void write_for(const Address &p_variable, bool p_use_conversion, bool p_is_range) override;
	virtual void write_endfor(bool p_is_range) override;
	virtual void start_while_condition() override;
	virtual void write_while(const Address &p_condition) override;
	virtual void write_endwhile() override;
	virtual void write_break() override;
	virtual void write_continue() override;
	virtual void write_breakpoint() override;
	virtual void write_newline(int p_line) override;
	virtual void write_return(const Address &p_return_value) override;
	virtual void write_assert(const Address &p_test, const Address &p_message) override;

	~ZVScriptByteCodeGenerator();
};
