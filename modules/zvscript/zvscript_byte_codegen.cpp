#include "modules/zvscript/zvscript_byte_codegen.h"

#include "modules/zvscript/zvscript.h"
#include "modules/zvscript/zvscript_utility_functions.h"

typedef ZVScriptFunction ZF;

namespace {

bool is_builtin_typed(const ZVScriptCodeGenerator::Address &p_address) {
	return p_address.type.has_type && p_address.type.kind == ZVScriptDataType::BUILTIN;
}

// A typed Array or Dictionary: its instructions carry element descriptors.
bool is_typed_container(const ZVScriptDataType &p_type) {
	return p_type.kind == ZVScriptDataType::BUILTIN && ((p_type.builtin_type == Variant::ARRAY && p_type.has_container_element_type(0)) || (p_type.builtin_type == Variant::DICTIONARY && p_type.has_container_element_types()));
}

bool is_exactly_typed(const ZVScriptCodeGenerator::Address &p_address, Variant::Type p_type) {
	return is_builtin_typed(p_address) && p_address.type.builtin_type == p_type && p_type != Variant::NIL;
}

} // namespace

int ZVScriptByteCodeGenerator::table_index(RBMap<void *, int> &p_map, void *p_key) {
	RBMap<void *, int>::Element *E = p_map.find(p_key);
	if (E) {
		return E->get();
	}
	const int index = p_map.size();
	p_map.insert(p_key, index);
	return index;
}

void ZVScriptByteCodeGenerator::append(const Address &p_address) {
	switch (p_address.mode) {
		case Address::SELF:
			opcodes.push_back(ZF::ADDR_SELF);
			break;
		case Address::CLASS:
			opcodes.push_back(ZF::ADDR_CLASS);
			break;
		case Address::MEMBER:
			opcodes.push_back(p_address.address | (ZF::ADDR_TYPE_MEMBER << ZF::ADDR_BITS));
			break;
		case Address::CONSTANT:
			opcodes.push_back(p_address.address | (ZF::ADDR_TYPE_CONSTANT << ZF::ADDR_BITS));
			break;
		case Address::LOCAL_VARIABLE:
		case Address::FUNCTION_PARAMETER:
			opcodes.push_back(p_address.address | (ZF::ADDR_TYPE_STACK << ZF::ADDR_BITS));
			break;
		case Address::TEMPORARY:
			temporaries.edit[p_address.address].patch_positions.push_back(opcodes.size());
			opcodes.push_back(-1);
			break;
		case Address::NIL:
			opcodes.push_back(ZF::ADDR_NIL);
			break;
		default:
			opcodes.push_back(-1);
	}
}

void ZVScriptByteCodeGenerator::append_script_constant(const ZVScriptDataType &p_type) {
	Variant script_value = (p_type.kind == ZVScriptDataType::SCRIPT || p_type.kind == ZVScriptDataType::ZVSCRIPT) && p_type.script_type ? Variant(p_type.script_type) : Variant();
	if (script_value.get_type() == Variant::NIL) {
		// The null script of an element without script is an object value, as the container's.
		script_value = Variant((Object *)nullptr);
	}
	append(Address(Address::CONSTANT, add_or_get_constant(script_value)));
}

void ZVScriptByteCodeGenerator::append_native_class_constant(const StringName &p_class) {
	ZVScriptLanguage *language = ZVScriptLanguage::get_singleton();
	Variant native = language ? language->get_any_global_constant(p_class) : Variant();
	append(Address(Address::CONSTANT, add_or_get_constant(native)));
}

void ZVScriptByteCodeGenerator::append_element_descriptor(const ZVScriptDataType &p_element) {
	// Callers write the script constant first; the two immediates follow all constants.
	append(p_element.builtin_type);
	append_name(p_element.native_type);
}

void ZVScriptByteCodeGenerator::append_container_descriptors(const ZVScriptDataType &p_type) {
	if (p_type.builtin_type == Variant::ARRAY) {
		const ZVScriptDataType element = p_type.get_container_element_type(0);
		append_script_constant(element);
		append_element_descriptor(element);
		return;
	}
	// Dictionaries: both script constants come before the four immediates.
	const ZVScriptDataType key = p_type.get_container_element_type_or_variant(0);
	const ZVScriptDataType value = p_type.get_container_element_type_or_variant(1);
	append_script_constant(key);
	append_script_constant(value);
	append_element_descriptor(key);
	append_element_descriptor(value);
}

ZVScriptCodeGenerator::Address ZVScriptByteCodeGenerator::call_target(const Address &p_target, bool, const ZVScriptDataType &p_type) {
	if (p_target.mode == Address::NIL) {
		const uint32_t addr = add_temporary(p_type);
		return Address(Address::TEMPORARY, addr, p_type);
	}
	return p_target;
}

void ZVScriptByteCodeGenerator::release_call_target(const Address &p_given, const Address &) {
	if (p_given.mode == Address::NIL) {
		pop_temporary();
	}
}

void ZVScriptByteCodeGenerator::result_adjust(const Address &p_target, Variant::Type p_type) {
	if (p_target.mode == Address::TEMPORARY && temporaries[p_target.address].type != p_type) {
		write_type_adjust(p_target, p_type);
	}
}

/* Frame, pools and finalisation */

uint32_t ZVScriptByteCodeGenerator::add_parameter(const StringName &p_name, bool p_is_optional, const ZVScriptDataType &p_type) {
	function->argument_count++;
	function->argument_types.push_back(p_type);
	if (p_is_optional) {
		function->default_arg_count++;
	}
	return add_local(p_name, p_type);
}

uint32_t ZVScriptByteCodeGenerator::add_local(const StringName &p_name, const ZVScriptDataType &) {
	const int stack_pos = live_locals + ZF::FIXED_ADDRESSES_MAX;
	live_locals++;
	max_locals = MAX(max_locals, live_locals);
	ZVScriptLanguage *language = ZVScriptLanguage::get_singleton();
	if (language && language->should_track_locals()) {
		block_names[p_name] = stack_pos;
		ZF::StackDebug sd;
		sd.added = true;
		sd.line = current_line;
		sd.identifier = p_name;
		sd.pos = stack_pos;
		debug_records.push_back(sd);
	}
	return stack_pos;
}

uint32_t ZVScriptByteCodeGenerator::add_local_constant(const StringName &, const Variant &p_constant) {
	return add_or_get_constant(p_constant);
}

uint32_t ZVScriptByteCodeGenerator::add_or_get_constant(const Variant &p_constant) {
	HashMap<Variant, int, ConstantHasher, ConstantComparator>::Iterator E = constant_map.find(p_constant);
	if (E) {
		return E->value;
	}
	const int index = constant_map.size();
	constant_map[p_constant] = index;
	return index;
}

uint32_t ZVScriptByteCodeGenerator::add_or_get_name(const StringName &p_name) {
	HashMap<StringName, int>::Iterator E = name_map.find(p_name);
	if (E) {
		return E->value;
	}
	const int index = name_map.size();
	name_map.insert(p_name, index);
	return index;
}

uint32_t ZVScriptByteCodeGenerator::add_temporary(const ZVScriptDataType &p_type) {
	Variant::Type temp_type = Variant::NIL;
	if (p_type.has_type && p_type.kind == ZVScriptDataType::BUILTIN) {
		const Variant::Type t = p_type.builtin_type;
		if (t < Variant::OBJECT || t == Variant::CALLABLE || t == Variant::SIGNAL) {
			temp_type = t;
		}
	}
	List<int> &pool = temporary_pools[temp_type];
	if (pool.is_empty()) {
		StackSlot new_temp;
		new_temp.type = temp_type;
		new_temp.can_contain_object = p_type.can_contain_object();
		pool.push_back(temporaries.size());
		temporaries.push_back(new_temp);
	}
	const int slot = pool.front()->get();
	pool.pop_front();
	used_temporaries.push_back(slot);
	return slot;
}

void ZVScriptByteCodeGenerator::pop_temporary() {
	ERR_FAIL_COND(used_temporaries.is_empty());
	const int slot_idx = used_temporaries.back()->get();
	if (temporaries[slot_idx].can_contain_object && !pending_clear_temporaries.has(slot_idx)) {
		pending_clear_temporaries.push_back(slot_idx);
	}
	temporary_pools[temporaries[slot_idx].type].push_back(slot_idx);
	used_temporaries.pop_back();
}

void ZVScriptByteCodeGenerator::clean_temporaries() {
	for (int slot_idx : pending_clear_temporaries) {
		if (temporaries[slot_idx].can_contain_object) {
			clear_address(Address(Address::TEMPORARY, slot_idx));
		}
	}
	pending_clear_temporaries.clear();
}

void ZVScriptByteCodeGenerator::clear_address(const Address &p_address) {
	if (p_address.mode == Address::LOCAL_VARIABLE) {
		dirty_locals.erase(p_address.address);
	}
	const ZVScriptDataType &t = p_address.type;
	if (!t.has_type || t.kind != ZVScriptDataType::BUILTIN || t.builtin_type == Variant::NIL || t.builtin_type == Variant::OBJECT) {
		write_assign_null(p_address);
		return;
	}
	switch (t.builtin_type) {
		case Variant::BOOL:
			write_assign_false(p_address);
			break;
		case Variant::ARRAY:
			if (t.has_container_element_type(0)) {
				write_construct_typed_array(p_address, t.get_container_element_type(0), Vector<Address>());
			} else {
				write_construct(p_address, t.builtin_type, Vector<Address>());
			}
			break;
		case Variant::DICTIONARY:
			if (t.has_container_element_types()) {
				write_construct_typed_dictionary(p_address, t.get_container_element_type_or_variant(0), t.get_container_element_type_or_variant(1), Vector<Address>());
			} else {
				write_construct(p_address, t.builtin_type, Vector<Address>());
			}
			break;
		default:
			write_construct(p_address, t.builtin_type, Vector<Address>());
	}
}

bool ZVScriptByteCodeGenerator::is_local_dirty(const Address &p_address) const {
	ERR_FAIL_COND_V(p_address.mode != Address::LOCAL_VARIABLE, false);
	return dirty_locals.has(p_address.address);
}

void ZVScriptByteCodeGenerator::start_parameters() {
	if (function->default_arg_count > 0) {
		append_opcode(ZF::OPCODE_JUMP_TO_DEF_ARGUMENT);
		function->default_arguments.push_back(opcodes.size());
	}
}

void ZVScriptByteCodeGenerator::end_parameters() {
	function->default_arguments.reverse();
}

void ZVScriptByteCodeGenerator::start_block() {
	saved_local_counts.push_back(live_locals);
	ZVScriptLanguage *language = ZVScriptLanguage::get_singleton();
	if (language && language->should_track_locals()) {
		saved_block_names.push_back(block_names);
		block_names.clear();
	}
}

void ZVScriptByteCodeGenerator::end_block() {
	const int count = saved_local_counts.back()->get();
	saved_local_counts.pop_back();
	for (int i = count; i < live_locals; i++) {
		dirty_locals.insert(i + ZF::FIXED_ADDRESSES_MAX);
	}
	live_locals = count;
	ZVScriptLanguage *language = ZVScriptLanguage::get_singleton();
	if (language && language->should_track_locals()) {
		for (const KeyValue<StringName, int> &E : block_names) {
			ZF::StackDebug sd;
			sd.added = false;
			sd.identifier = E.key;
			sd.line = current_line;
			sd.pos = E.value;
			debug_records.push_back(sd);
		}
		block_names = saved_block_names.back()->get();
		saved_block_names.pop_back();
	}
}

void ZVScriptByteCodeGenerator::write_start(ZVScript *p_script, const StringName &p_function_name, bool p_static, Variant p_rpc_config, const ZVScriptDataType &p_return_type) {
	function = memnew(ZVScriptFunction);
	function->name = p_function_name;
	function->script = p_script;
	function->source = p_script ? StringName(p_script->get_script_path()) : StringName();
	function->is_static = p_static;
	function->return_type = p_return_type;
	function->rpc_config = p_rpc_config;
	function->argument_count = 0;
}

template <typename T>
static void fill_table(Vector<T> &r_vector, const RBMap<void *, int> &p_map) {
	r_vector.resize(p_map.size());
	for (const RBMap<void *, int>::Element *E = p_map.front(); E; E = E->next()) {
		r_vector.edit[E->value()] = (T)E->key();
	}
}

ZVScriptFunction *ZVScriptByteCodeGenerator::write_end() {
	append_opcode(ZF::OPCODE_END);

	for (int i = 0; i < temporaries.size(); i++) {
		const int stack_index = i + max_locals + ZF::FIXED_ADDRESSES_MAX;
		for (int j = 0; j < temporaries[i].patch_positions.size(); j++) {
			opcodes.edit[temporaries[i].patch_positions[j]] = stack_index;
		}
		if (temporaries[i].type != Variant::NIL) {
			function->temporary_slots[stack_index] = temporaries[i].type;
		}
	}

	function->constants.resize(constant_map.size());
	for (const KeyValue<Variant, int> &K : constant_map) {
		function->constants.edit[K.value] = K.key;
	}
	function->global_names.resize(name_map.size());
	for (const KeyValue<StringName, int> &E : name_map) {
		function->global_names.edit[E.value] = E.key;
	}
	function->code = opcodes;

	fill_table(function->operator_funcs, operator_func_map);
	fill_table(function->setters, setter_map);
	fill_table(function->getters, getter_map);
	fill_table(function->keyed_setters, keyed_setter_map);
	fill_table(function->keyed_getters, keyed_getter_map);
	fill_table(function->indexed_setters, indexed_setter_map);
	fill_table(function->indexed_getters, indexed_getter_map);
	fill_table(function->builtin_methods, builtin_method_map);
	fill_table(function->constructors, constructor_map);
	fill_table(function->utilities, utility_map);
	fill_table(function->zvs_utilities, zvs_utility_map);
	fill_table(function->methods, method_bind_map);
	fill_table(function->lambdas, lambda_map);

	ZVScriptLanguage *language = ZVScriptLanguage::get_singleton();
	if (language && language->should_track_locals()) {
		function->stack_debug.clear();
		for (const ZF::StackDebug &sd : debug_records) {
			function->stack_debug.push_back(sd);
		}
	}

	function->finalize_tables();
	function->stack_size = ZF::FIXED_ADDRESSES_MAX + max_locals + temporaries.size();
	function->instruction_args_size = max_instruction_args;

	ended = true;
	return function;
}

void ZVScriptByteCodeGenerator::set_initial_line(int p_line) {
	function->initial_line = p_line;
}

/* Operators, assignments, calls and construction */

void ZVScriptByteCodeGenerator::write_type_adjust(const Address &p_target, Variant::Type p_new_type) {
	if (p_new_type == Variant::NIL) {
		return;
	}
	append_opcode(ZF::Opcode(int(ZF::OPCODE_TYPE_ADJUST_BOOL) + int(p_new_type) - int(Variant::BOOL)));
	append(p_target);
}

void ZVScriptByteCodeGenerator::write_unary_operator(const Address &p_target, Variant::Operator p_operator, const Address &p_left_operand) {
	if (is_builtin_typed(p_left_operand)) {
		Variant::ValidatedOperatorEvaluator op_func = Variant::get_validated_operator_evaluator(p_operator, p_left_operand.type.builtin_type, Variant::NIL);
		if (op_func) {
			append_opcode(ZF::OPCODE_OPERATOR_VALIDATED);
			append(p_left_operand);
			append(Address());
			append(p_target);
			append(table_index(operator_func_map, (void *)op_func));
			return;
		}
	}
	append_opcode(ZF::OPCODE_OPERATOR);
	append(p_left_operand);
	append(Address());
	append(p_target);
	append(p_operator);
	for (int i = 0; i < 4; i++) {
		append(0);
	}
}

void ZVScriptByteCodeGenerator::write_binary_operator(const Address &p_target, Variant::Operator p_operator, const Address &p_left_operand, const Address &p_right_operand) {
	bool valid = is_builtin_typed(p_left_operand) && is_builtin_typed(p_right_operand);
	if (valid && (p_operator == Variant::OP_DIVIDE || p_operator == Variant::OP_MODULE)) {
		// Integer division checks its divisor, which only the generic path does.
		const Variant::Type l = p_left_operand.type.builtin_type;
		const Variant::Type r = p_right_operand.type.builtin_type;
		if (l == Variant::INT && (r == Variant::INT || p_operator == Variant::OP_MODULE)) {
			valid = false;
		} else if ((l == Variant::VECTOR2I || l == Variant::VECTOR3I || l == Variant::VECTOR4I) && (r == l || r == Variant::INT)) {
			valid = false;
		}
	}
	if (valid) {
		Variant::ValidatedOperatorEvaluator op_func = Variant::get_validated_operator_evaluator(p_operator, p_left_operand.type.builtin_type, p_right_operand.type.builtin_type);
		if (op_func) {
			result_adjust(p_target, Variant::get_operator_return_type(p_operator, p_left_operand.type.builtin_type, p_right_operand.type.builtin_type));
			append_opcode(ZF::OPCODE_OPERATOR_VALIDATED);
			append(p_left_operand);
			append(p_right_operand);
			append(p_target);
			append(table_index(operator_func_map, (void *)op_func));
			return;
		}
	}
	append_opcode(ZF::OPCODE_OPERATOR);
	append(p_left_operand);
	append(p_right_operand);
	append(p_target);
	append(p_operator);
	for (int i = 0; i < 4; i++) {
		append(0);
	}
}

void ZVScriptByteCodeGenerator::write_type_test(const Address &p_target, const Address &p_source, const ZVScriptDataType &p_type) {
	switch (p_type.kind) {
		case ZVScriptDataType::BUILTIN:
			if (is_typed_container(p_type)) {
				append_opcode(p_type.builtin_type == Variant::ARRAY ? ZF::OPCODE_TYPE_TEST_ARRAY : ZF::OPCODE_TYPE_TEST_DICTIONARY);
				append(p_target);
				append(p_source);
				append_container_descriptors(p_type);
			} else {
				append_opcode(ZF::OPCODE_TYPE_TEST_BUILTIN);
				append(p_target);
				append(p_source);
				append(p_type.builtin_type);
			}
			break;
		case ZVScriptDataType::NATIVE:
			append_opcode(ZF::OPCODE_TYPE_TEST_NATIVE);
			append(p_target);
			append(p_source);
			append_name(p_type.native_type);
			break;
		case ZVScriptDataType::SCRIPT:
		case ZVScriptDataType::ZVSCRIPT:
			append_opcode(ZF::OPCODE_TYPE_TEST_SCRIPT);
			append(p_target);
			append(p_source);
			append_script_constant(p_type);
			break;
		default:
			ERR_PRINT("Compiler bug: unresolved type in type test.");
			append_opcode(ZF::OPCODE_ASSIGN_FALSE);
			append(p_target);
	}
}

void ZVScriptByteCodeGenerator::write_set(const Address &p_target, const Address &p_index, const Address &p_source) {
	if (is_builtin_typed(p_target)) {
		const Variant::Type target_type = p_target.type.builtin_type;
		const Variant::Type element_type = Variant::get_indexed_element_type(target_type);
		Variant::ValidatedIndexedSetter indexed = Variant::get_member_validated_indexed_setter(target_type);
		if (is_exactly_typed(p_index, Variant::INT) && indexed && element_type != Variant::NIL && is_builtin_typed(p_source) && p_source.type.builtin_type == element_type) {
			append_opcode(ZF::OPCODE_SET_INDEXED_VALIDATED);
			append(p_target);
			append(p_index);
			append(p_source);
			append(table_index(indexed_setter_map, (void *)indexed));
			return;
		}
		Variant::ValidatedKeyedSetter keyed = Variant::get_member_validated_keyed_setter(target_type);
		if (keyed) {
			append_opcode(ZF::OPCODE_SET_KEYED_VALIDATED);
			append(p_target);
			append(p_index);
			append(p_source);
			append(table_index(keyed_setter_map, (void *)keyed));
			return;
		}
	}
	append_opcode(ZF::OPCODE_SET_KEYED);
	append(p_target);
	append(p_index);
	append(p_source);
}

void ZVScriptByteCodeGenerator::write_get(const Address &p_target, const Address &p_index, const Address &p_source) {
	if (is_builtin_typed(p_source)) {
		const Variant::Type source_type = p_source.type.builtin_type;
		Variant::ValidatedIndexedGetter indexed = Variant::get_member_validated_indexed_getter(source_type);
		if (is_exactly_typed(p_index, Variant::INT) && indexed) {
			append_opcode(ZF::OPCODE_GET_INDEXED_VALIDATED);
			append(p_source);
			append(p_index);
			append(p_target);
			append(table_index(indexed_getter_map, (void *)indexed));
			return;
		}
		Variant::ValidatedKeyedGetter keyed = Variant::get_member_validated_keyed_getter(source_type);
		if (keyed) {
			append_opcode(ZF::OPCODE_GET_KEYED_VALIDATED);
			append(p_source);
			append(p_index);
			append(p_target);
			append(table_index(keyed_getter_map, (void *)keyed));
			return;
		}
	}
	append_opcode(ZF::OPCODE_GET_KEYED);
	append(p_source);
	append(p_index);
	append(p_target);
}

void ZVScriptByteCodeGenerator::write_set_named(const Address &p_target, const StringName &p_name, const Address &p_source) {
	if (is_builtin_typed(p_target)) {
		Variant::ValidatedSetter setter = Variant::get_member_validated_setter(p_target.type.builtin_type, p_name);
		const Variant::Type member_type = Variant::get_member_type(p_target.type.builtin_type, p_name);
		if (setter && member_type != Variant::NIL && is_exactly_typed(p_source, member_type)) {
			append_opcode(ZF::OPCODE_SET_NAMED_VALIDATED);
			append(p_target);
			append(p_source);
			append(table_index(setter_map, (void *)setter));
			return;
		}
	}
	append_opcode(ZF::OPCODE_SET_NAMED);
	append(p_target);
	append(p_source);
	append_name(p_name);
}

void ZVScriptByteCodeGenerator::write_get_named(const Address &p_target, const StringName &p_name, const Address &p_source) {
	if (is_builtin_typed(p_source)) {
		Variant::ValidatedGetter getter = Variant::get_member_validated_getter(p_source.type.builtin_type, p_name);
		if (getter) {
			append_opcode(ZF::OPCODE_GET_NAMED_VALIDATED);
			append(p_source);
			append(p_target);
			append(table_index(getter_map, (void *)getter));
			return;
		}
	}
	append_opcode(ZF::OPCODE_GET_NAMED);
	append(p_source);
	append(p_target);
	append_name(p_name);
}

void ZVScriptByteCodeGenerator::write_set_member(const Address &p_value, const StringName &p_name) {
	append_opcode(ZF::OPCODE_SET_MEMBER);
	append(p_value);
	append_name(p_name);
}

void ZVScriptByteCodeGenerator::write_get_member(const Address &p_target, const StringName &p_name) {
	append_opcode(ZF::OPCODE_GET_MEMBER);
	append(p_target);
	append_name(p_name);
}

void ZVScriptByteCodeGenerator::write_set_static_variable(const Address &p_value, const Address &p_class, int p_index) {
	append_opcode(ZF::OPCODE_SET_STATIC_VARIABLE);
	append(p_value);
	append(p_class);
	append(p_index);
}

void ZVScriptByteCodeGenerator::write_get_static_variable(const Address &p_target, const Address &p_class, int p_index) {
	append_opcode(ZF::OPCODE_GET_STATIC_VARIABLE);
	append(p_target);
	append(p_class);
	append(p_index);
}

void ZVScriptByteCodeGenerator::write_assign(const Address &p_target, const Address &p_source) {
	const ZVScriptDataType &t = p_target.type;
	if (is_typed_container(t)) {
		append_opcode(t.builtin_type == Variant::ARRAY ? ZF::OPCODE_ASSIGN_TYPED_ARRAY : ZF::OPCODE_ASSIGN_TYPED_DICTIONARY);
		append(p_target);
		append(p_source);
		append_container_descriptors(t);
	} else if (t.kind == ZVScriptDataType::BUILTIN && p_source.type.kind == ZVScriptDataType::BUILTIN && p_source.type.builtin_type != t.builtin_type) {
		append_opcode(ZF::OPCODE_ASSIGN_TYPED_BUILTIN);
		append(p_target);
		append(p_source);
		append(t.builtin_type);
	} else {
		append_opcode(ZF::OPCODE_ASSIGN);
		append(p_target);
		append(p_source);
	}
}

void ZVScriptByteCodeGenerator::write_assign_with_conversion(const Address &p_target, const Address &p_source) {
	const ZVScriptDataType &t = p_target.type;
	switch (t.kind) {
		case ZVScriptDataType::BUILTIN:
			if (is_typed_container(t)) {
				write_assign(p_target, p_source);
			} else {
				append_opcode(ZF::OPCODE_ASSIGN_TYPED_BUILTIN);
				append(p_target);
				append(p_source);
				append(t.builtin_type);
			}
			break;
		case ZVScriptDataType::NATIVE:
			append_opcode(ZF::OPCODE_ASSIGN_TYPED_NATIVE);
			append(p_target);
			append(p_source);
			append_native_class_constant(t.native_type);
			break;
		case ZVScriptDataType::SCRIPT:
		case ZVScriptDataType::ZVSCRIPT:
			append_opcode(ZF::OPCODE_ASSIGN_TYPED_SCRIPT);
			append(p_target);
			append(p_source);
			append_script_constant(t);
			break;
		default:
			ERR_PRINT("Compiler bug: unresolved assign.");
			append_opcode(ZF::OPCODE_ASSIGN);
			append(p_target);
			append(p_source);
	}
}

void ZVScriptByteCodeGenerator::write_assign_null(const Address &p_target) {
	append_opcode(ZF::OPCODE_ASSIGN_NULL);
	append(p_target);
}

void ZVScriptByteCodeGenerator::write_assign_true(const Address &p_target) {
	append_opcode(ZF::OPCODE_ASSIGN_TRUE);
	append(p_target);
}

void ZVScriptByteCodeGenerator::write_assign_false(const Address &p_target) {
	append_opcode(ZF::OPCODE_ASSIGN_FALSE);
	append(p_target);
}

void ZVScriptByteCodeGenerator::write_assign_default_parameter(const Address &p_dst, const Address &p_src, bool p_use_conversion) {
	if (p_use_conversion) {
		write_assign_with_conversion(p_dst, p_src);
	} else {
		write_assign(p_dst, p_src);
	}
	function->default_arguments.push_back(opcodes.size());
}

void ZVScriptByteCodeGenerator::write_store_global(const Address &p_dst, int p_global_index) {
	append_opcode(ZF::OPCODE_STORE_GLOBAL);
	append(p_dst);
	append(p_global_index);
}

void ZVScriptByteCodeGenerator::write_store_named_global(const Address &p_dst, const StringName &p_global) {
	append_opcode(ZF::OPCODE_STORE_NAMED_GLOBAL);
	append(p_dst);
	append_name(p_global);
}

void ZVScriptByteCodeGenerator::write_cast(const Address &p_target, const Address &p_source, const ZVScriptDataType &p_type) {
	switch (p_type.kind) {
		case ZVScriptDataType::BUILTIN:
			append_opcode(ZF::OPCODE_CAST_TO_BUILTIN);
			append(p_source);
			append(p_target);
			append(p_type.builtin_type);
			break;
		case ZVScriptDataType::NATIVE:
			append_opcode(ZF::OPCODE_CAST_TO_NATIVE);
			append(p_source);
			append(p_target);
			append_native_class_constant(p_type.native_type);
			break;
		case ZVScriptDataType::SCRIPT:
		case ZVScriptDataType::ZVSCRIPT:
			append_opcode(ZF::OPCODE_CAST_TO_SCRIPT);
			append(p_source);
			append(p_target);
			append_script_constant(p_type);
			break;
		default:
			break;
	}
}

void ZVScriptByteCodeGenerator::write_call(const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) {
	append_opcode_and_argcount(p_target.mode == Address::NIL ? ZF::OPCODE_CALL : ZF::OPCODE_CALL_RETURN, 2 + p_arguments.size());
	for (int i = 0; i < p_arguments.size(); i++) {
		append(p_arguments[i]);
	}
	append(p_base);
	const Address target = call_target(p_target);
	append(target);
	append(p_arguments.size());
	append_name(p_function_name);
	release_call_target(p_target, target);
}

void ZVScriptByteCodeGenerator::write_super_call(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) {
	append_opcode_and_argcount(ZF::OPCODE_CALL_SELF_BASE, 1 + p_arguments.size());
	for (int i = 0; i < p_arguments.size(); i++) {
		append(p_arguments[i]);
	}
	const Address target = call_target(p_target);
	append(target);
	append(p_arguments.size());
	append_name(p_function_name);
	release_call_target(p_target, target);
}

void ZVScriptByteCodeGenerator::write_call_async(const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) {
	append_opcode_and_argcount(ZF::OPCODE_CALL_ASYNC, 2 + p_arguments.size());
	for (int i = 0; i < p_arguments.size(); i++) {
		append(p_arguments[i]);
	}
	append(p_base);
	const Address target = call_target(p_target);
	append(target);
	append(p_arguments.size());
	append_name(p_function_name);
	release_call_target(p_target, target);
}

void ZVScriptByteCodeGenerator::write_call_utility(const Address &p_target, const StringName &p_function, const Vector<Address> &p_arguments) {
	bool is_validated = !Variant::is_utility_function_vararg(p_function);
	if (is_validated && p_arguments.size() == Variant::get_utility_function_argument_count(p_function)) {
		for (int i = 0; i < p_arguments.size(); i++) {
			if (!is_exactly_typed(p_arguments[i], Variant::get_utility_function_argument_type(p_function, i))) {
				is_validated = false;
				break;
			}
		}
	}
	if (is_validated) {
		const Variant::Type return_type = Variant::has_utility_function_return_value(p_function) ? Variant::get_utility_function_return_type(p_function) : Variant::NIL;
		const Address target = call_target(p_target, true, return_type == Variant::NIL ? ZVScriptDataType() : ZVScriptDataType::make_builtin(return_type));
		result_adjust(target, return_type);
		append_opcode_and_argcount(ZF::OPCODE_CALL_UTILITY_VALIDATED, 1 + p_arguments.size());
		for (int i = 0; i < p_arguments.size(); i++) {
			append(p_arguments[i]);
		}
		append(target);
		append(p_arguments.size());
		append(table_index(utility_map, (void *)Variant::get_validated_utility_function(p_function)));
		release_call_target(p_target, target);
		return;
	}
	append_opcode_and_argcount(ZF::OPCODE_CALL_UTILITY, 1 + p_arguments.size());
	for (int i = 0; i < p_arguments.size(); i++) {
		append(p_arguments[i]);
	}
	const Address target = call_target(p_target);
	append(target);
	append(p_arguments.size());
	append_name(p_function);
	release_call_target(p_target, target);
}

void ZVScriptByteCodeGenerator::write_call_zvscript_utility(const Address &p_target, const StringName &p_function, const Vector<Address> &p_arguments) {
	append_opcode_and_argcount(ZF::OPCODE_CALL_ZVSCRIPT_UTILITY, 1 + p_arguments.size());
	for (int i = 0; i < p_arguments.size(); i++) {
		append(p_arguments[i]);
	}
	const Address target = call_target(p_target);
	append(target);
	append(p_arguments.size());
	append(table_index(zvs_utility_map, (void *)ZVScriptUtilityFunctions::get_function(p_function)));
	release_call_target(p_target, target);
}

void ZVScriptByteCodeGenerator::write_call_builtin_type(const Address &p_target, const Address &p_base, Variant::Type p_type, const StringName &p_method, const Vector<Address> &p_arguments) {
	bool is_validated = !Variant::is_builtin_method_vararg(p_type, p_method) && p_arguments.size() == Variant::get_builtin_method_argument_count(p_type, p_method);
	for (int i = 0; is_validated && i < p_arguments.size(); i++) {
		if (!is_exactly_typed(p_arguments[i], Variant::get_builtin_method_argument_type(p_type, p_method, i))) {
			is_validated = false;
		}
	}
	if (!is_validated) {
		write_call(p_target, p_base, p_method, p_arguments);
		return;
	}
	const Variant::Type return_type = Variant::get_builtin_method_return_type(p_type, p_method);
	const Address target = call_target(p_target, true, return_type == Variant::NIL ? ZVScriptDataType() : ZVScriptDataType::make_builtin(return_type));
	result_adjust(target, return_type);
	append_opcode_and_argcount(ZF::OPCODE_CALL_BUILTIN_TYPE_VALIDATED, 2 + p_arguments.size());
	for (int i = 0; i < p_arguments.size(); i++) {
		append(p_arguments[i]);
	}
	append(p_base);
	append(target);
	append(p_arguments.size());
	append(table_index(builtin_method_map, (void *)Variant::get_validated_builtin_method(p_type, p_method)));
	release_call_target(p_target, target);
}

void ZVScriptByteCodeGenerator::write_call_builtin_type_static(const Address &p_target, Variant::Type p_type, const StringName &p_method, const Vector<Address> &p_arguments) {
	bool is_validated = !Variant::is_builtin_method_vararg(p_type, p_method) && p_arguments.size() == Variant::get_builtin_method_argument_count(p_type, p_method);
	for (int i = 0; is_validated && i < p_arguments.size(); i++) {
		if (!is_exactly_typed(p_arguments[i], Variant::get_builtin_method_argument_type(p_type, p_method, i))) {
			is_validated = false;
		}
	}
	if (is_validated) {
		write_call_builtin_type(p_target, Address(), p_type, p_method, p_arguments);
		return;
	}
	append_opcode_and_argcount(ZF::OPCODE_CALL_BUILTIN_STATIC, 1 + p_arguments.size());
	for (int i = 0; i < p_arguments.size(); i++) {
		append(p_arguments[i]);
	}
	const Address target = call_target(p_target);
	append(target);
	append(p_type);
	append_name(p_method);
	append(p_arguments.size());
	release_call_target(p_target, target);
}

void ZVScriptByteCodeGenerator::write_call_native_static(const Address &p_target, const StringName &p_class, const StringName &p_method, const Vector<Address> &p_arguments) {
	MethodBind *method = ClassDB::get_method(p_class, p_method);
	append_opcode_and_argcount(ZF::OPCODE_CALL_NATIVE_STATIC, 1 + p_arguments.size());
	for (int i = 0; i < p_arguments.size(); i++) {
		append(p_arguments[i]);
	}
	const Address target = call_target(p_target);
	append(target);
	append(table_index(method_bind_map, (void *)method));
	append(p_arguments.size());
	release_call_target(p_target, target);
}

void ZVScriptByteCodeGenerator::write_call_native_static_validated(const Address &p_target, MethodBind *p_method, const Vector<Address> &p_arguments) {
	const bool has_return = p_method->has_return();
	const Variant::Type return_type = has_return ? p_method->get_return_info().type : Variant::NIL;
	const Address target = call_target(p_target, true, has_return && return_type != Variant::NIL ? ZVScriptDataType::make_builtin(return_type) : ZVScriptDataType());
	if (has_return) {
		result_adjust(target, return_type);
	}
	append_opcode_and_argcount(has_return ? ZF::OPCODE_CALL_NATIVE_STATIC_VALIDATED_RETURN : ZF::OPCODE_CALL_NATIVE_STATIC_VALIDATED_NO_RETURN, 1 + p_arguments.size());
	for (int i = 0; i < p_arguments.size(); i++) {
		append(p_arguments[i]);
	}
	append(target);
	append(p_arguments.size());
	append(table_index(method_bind_map, (void *)p_method));
	release_call_target(p_target, target);
}

void ZVScriptByteCodeGenerator::write_call_method_bind(const Address &p_target, const Address &p_base, MethodBind *p_method, const Vector<Address> &p_arguments) {
	append_opcode_and_argcount(p_target.mode == Address::NIL ? ZF::OPCODE_CALL_METHOD_BIND : ZF::OPCODE_CALL_METHOD_BIND_RET, 2 + p_arguments.size());
	for (int i = 0; i < p_arguments.size(); i++) {
		append(p_arguments[i]);
	}
	append(p_base);
	const Address target = call_target(p_target);
	append(target);
	append(p_arguments.size());
	append(table_index(method_bind_map, (void *)p_method));
	release_call_target(p_target, target);
}

void ZVScriptByteCodeGenerator::write_call_method_bind_validated(const Address &p_target, const Address &p_base, MethodBind *p_method, const Vector<Address> &p_arguments) {
	const bool has_return = p_method->has_return();
	const Variant::Type return_type = has_return ? p_method->get_return_info().type : Variant::NIL;
	const Address target = call_target(p_target, true, has_return && return_type != Variant::NIL ? ZVScriptDataType::make_builtin(return_type) : ZVScriptDataType());
	if (has_return) {
		result_adjust(target, return_type);
	}
	append_opcode_and_argcount(has_return ? ZF::OPCODE_CALL_METHOD_BIND_VALIDATED_RETURN : ZF::OPCODE_CALL_METHOD_BIND_VALIDATED_NO_RETURN, 2 + p_arguments.size());
	for (int i = 0; i < p_arguments.size(); i++) {
		append(p_arguments[i]);
	}
	append(p_base);
	append(target);
	append(p_arguments.size());
	append(table_index(method_bind_map, (void *)p_method));
	release_call_target(p_target, target);
}

void ZVScriptByteCodeGenerator::write_call_self(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) {
	write_call(p_target, Address(Address::SELF), p_function_name, p_arguments);
}

void ZVScriptByteCodeGenerator::write_call_self_async(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) {
	write_call_async(p_target, Address(Address::SELF), p_function_name, p_arguments);
}

void ZVScriptByteCodeGenerator::write_call_script_method(const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) {
	write_call(p_target, p_base, p_function_name, p_arguments);
}

void ZVScriptByteCodeGenerator::write_lambda(const Address &p_target, ZVScriptFunction *p_function, const Vector<Address> &p_captures, bool p_use_self) {
	append_opcode_and_argcount(p_use_self ? ZF::OPCODE_CREATE_SELF_LAMBDA : ZF::OPCODE_CREATE_LAMBDA, 1 + p_captures.size());
	for (int i = 0; i < p_captures.size(); i++) {
		append(p_captures[i]);
	}
	const Address target = call_target(p_target);
	append(target);
	append(p_captures.size());
	append(table_index(lambda_map, (void *)p_function));
	release_call_target(p_target, target);
}

void ZVScriptByteCodeGenerator::write_construct(const Address &p_target, Variant::Type p_type, const Vector<Address> &p_arguments) {
	bool all_typed = true;
	for (int i = 0; i < p_arguments.size(); i++) {
		if (!is_builtin_typed(p_arguments[i])) {
			all_typed = false;
			break;
		}
	}
	if (all_typed) {
		for (int i = 0; i < Variant::get_constructor_count(p_type); i++) {
			if (Variant::get_constructor_argument_count(p_type, i) != p_arguments.size()) {
				continue;
			}
			bool types_correct = true;
			for (int j = 0; j < p_arguments.size(); j++) {
				if (Variant::get_constructor_argument_type(p_type, i, j) != p_arguments[j].type.builtin_type) {
					types_correct = false;
					break;
				}
			}
			if (types_correct) {
				append_opcode_and_argcount(ZF::OPCODE_CONSTRUCT_VALIDATED, 1 + p_arguments.size());
				for (int j = 0; j < p_arguments.size(); j++) {
					append(p_arguments[j]);
				}
				const Address target = call_target(p_target);
				append(target);
				append(p_arguments.size());
				append(table_index(constructor_map, (void *)Variant::get_validated_constructor(p_type, i)));
				release_call_target(p_target, target);
				return;
			}
		}
	}
	append_opcode_and_argcount(ZF::OPCODE_CONSTRUCT, 1 + p_arguments.size());
	for (int i = 0; i < p_arguments.size(); i++) {
		append(p_arguments[i]);
	}
	const Address target = call_target(p_target);
	append(target);
	append(p_arguments.size());
	append(p_type);
	release_call_target(p_target, target);
}

void ZVScriptByteCodeGenerator::write_construct_array(const Address &p_target, const Vector<Address> &p_arguments) {
	append_opcode_and_argcount(ZF::OPCODE_CONSTRUCT_ARRAY, 1 + p_arguments.size());
	for (int i = 0; i < p_arguments.size(); i++) {
		append(p_arguments[i]);
	}
	const Address target = call_target(p_target);
	append(target);
	append(p_arguments.size());
	release_call_target(p_target, target);
}

void ZVScriptByteCodeGenerator::write_construct_typed_array(const Address &p_target, const ZVScriptDataType &p_element_type, const Vector<Address> &p_arguments) {
	append_opcode_and_argcount(ZF::OPCODE_CONSTRUCT_TYPED_ARRAY, 2 + p_arguments.size());
	for (int i = 0; i < p_arguments.size(); i++) {
		append(p_arguments[i]);
	}
	const Address target = call_target(p_target);
	append(target);
	append_script_constant(p_element_type);
	append(p_arguments.size());
	append_element_descriptor(p_element_type);
	release_call_target(p_target, target);
}

void ZVScriptByteCodeGenerator::write_construct_dictionary(const Address &p_target, const Vector<Address> &p_arguments) {
	append_opcode_and_argcount(ZF::OPCODE_CONSTRUCT_DICTIONARY, 1 + p_arguments.size());
	for (int i = 0; i < p_arguments.size(); i++) {
		append(p_arguments[i]);
	}
	const Address target = call_target(p_target);
	append(target);
	append(p_arguments.size() / 2);
	release_call_target(p_target, target);
}

void ZVScriptByteCodeGenerator::write_construct_typed_dictionary(const Address &p_target, const ZVScriptDataType &p_key_type, const ZVScriptDataType &p_value_type, const Vector<Address> &p_arguments) {
	append_opcode_and_argcount(ZF::OPCODE_CONSTRUCT_TYPED_DICTIONARY, 3 + p_arguments.size());
	for (int i = 0; i < p_arguments.size(); i++) {
		append(p_arguments[i]);
	}
	const Address target = call_target(p_target);
	append(target);
	append_script_constant(p_key_type);
	append_script_constant(p_value_type);
	append(p_arguments.size() / 2);
	append_element_descriptor(p_key_type);
	append_element_descriptor(p_value_type);
	release_call_target(p_target, target);
}

void ZVScriptByteCodeGenerator::write_await(const Address &p_target, const Address &p_operand) {
	append_opcode(ZF::OPCODE_AWAIT);
	append(p_operand);
	append_opcode(ZF::OPCODE_AWAIT_RESUME);
	append(p_target);
}

/* Control flow, loops and returns */

void ZVScriptByteCodeGenerator::write_if(const Address &p_condition) {
	append_opcode(ZF::OPCODE_JUMP_IF_NOT);
	append(p_condition);
	if_jmp_addrs.push_back(opcodes.size());
	append(0);
}

void ZVScriptByteCodeGenerator::write_else() {
	append_opcode(ZF::OPCODE_JUMP);
	const int else_jmp_addr = opcodes.size();
	append(0);
	patch_jump(if_jmp_addrs.back()->get());
	if_jmp_addrs.pop_back();
	if_jmp_addrs.push_back(else_jmp_addr);
}

void ZVScriptByteCodeGenerator::write_endif() {
	patch_jump(if_jmp_addrs.back()->get());
	if_jmp_addrs.pop_back();
}

void ZVScriptByteCodeGenerator::write_jump_if_shared(const Address &p_value) {
	append_opcode(ZF::OPCODE_JUMP_IF_SHARED);
	append(p_value);
	if_jmp_addrs.push_back(opcodes.size());
	append(0);
}

void ZVScriptByteCodeGenerator::write_end_jump_if_shared() {
	patch_jump(if_jmp_addrs.back()->get());
	if_jmp_addrs.pop_back();
}

void ZVScriptByteCodeGenerator::write_and_left_operand(const Address &p_left_operand) {
	append_opcode(ZF::OPCODE_JUMP_IF_NOT);
	append(p_left_operand);
	logic_op_jump_pos1.push_back(opcodes.size());
	append(0);
}

void ZVScriptByteCodeGenerator::write_and_right_operand(const Address &p_right_operand) {
	append_opcode(ZF::OPCODE_JUMP_IF_NOT);
	append(p_right_operand);
	logic_op_jump_pos2.push_back(opcodes.size());
	append(0);
}

void ZVScriptByteCodeGenerator::write_end_and(const Address &p_target) {
	append_opcode(ZF::OPCODE_ASSIGN_TRUE);
	append(p_target);
	append_opcode(ZF::OPCODE_JUMP);
	append(opcodes.size() + 3);
	patch_jump(logic_op_jump_pos1.back()->get());
	patch_jump(logic_op_jump_pos2.back()->get());
	logic_op_jump_pos1.pop_back();
	logic_op_jump_pos2.pop_back();
	append_opcode(ZF::OPCODE_ASSIGN_FALSE);
	append(p_target);
}

void ZVScriptByteCodeGenerator::write_or_left_operand(const Address &p_left_operand) {
	append_opcode(ZF::OPCODE_JUMP_IF);
	append(p_left_operand);
	logic_op_jump_pos1.push_back(opcodes.size());
	append(0);
}

void ZVScriptByteCodeGenerator::write_or_right_operand(const Address &p_right_operand) {
	append_opcode(ZF::OPCODE_JUMP_IF);
	append(p_right_operand);
	logic_op_jump_pos2.push_back(opcodes.size());
	append(0);
}

void ZVScriptByteCodeGenerator::write_end_or(const Address &p_target) {
	append_opcode(ZF::OPCODE_ASSIGN_FALSE);
	append(p_target);
	append_opcode(ZF::OPCODE_JUMP);
	append(opcodes.size() + 3);
	patch_jump(logic_op_jump_pos1.back()->get());
	patch_jump(logic_op_jump_pos2.back()->get());
	logic_op_jump_pos1.pop_back();
	logic_op_jump_pos2.pop_back();
	append_opcode(ZF::OPCODE_ASSIGN_TRUE);
	append(p_target);
}

void ZVScriptByteCodeGenerator::write_start_ternary(const Address &p_target) {
	ternary_result.push_back(p_target);
}

void ZVScriptByteCodeGenerator::write_ternary_condition(const Address &p_condition) {
	append_opcode(ZF::OPCODE_JUMP_IF_NOT);
	append(p_condition);
	ternary_jump_fail_pos.push_back(opcodes.size());
	append(0);
}

void ZVScriptByteCodeGenerator::write_ternary_true_expr(const Address &p_expr) {
	append_opcode(ZF::OPCODE_ASSIGN);
	append(ternary_result.back()->get());
	append(p_expr);
	append_opcode(ZF::OPCODE_JUMP);
	ternary_jump_skip_pos.push_back(opcodes.size());
	append(0);
	patch_jump(ternary_jump_fail_pos.back()->get());
	ternary_jump_fail_pos.pop_back();
}

void ZVScriptByteCodeGenerator::write_ternary_false_expr(const Address &p_expr) {
	append_opcode(ZF::OPCODE_ASSIGN);
	append(ternary_result.back()->get());
	append(p_expr);
}

void ZVScriptByteCodeGenerator::write_end_ternary() {
	patch_jump(ternary_jump_skip_pos.back()->get());
	ternary_jump_skip_pos.pop_back();
	ternary_result.pop_back();
}

void ZVScriptByteCodeGenerator::start_for(const ZVScriptDataType &p_iterator_type, const ZVScriptDataType &p_list_type, bool p_is_range) {
	const Address counter(Address::LOCAL_VARIABLE, add_local("@counter_pos", p_iterator_type), p_iterator_type);
	for_counter_variables.push_back(counter);
	if (p_is_range) {
		const ZVScriptDataType int_type = ZVScriptDataType::make_builtin(Variant::INT);
		for_range_from_variables.push_back(Address(Address::LOCAL_VARIABLE, add_local("@range_from", int_type), int_type));
		for_range_to_variables.push_back(Address(Address::LOCAL_VARIABLE, add_local("@range_to", int_type), int_type));
		for_range_step_variables.push_back(Address(Address::LOCAL_VARIABLE, add_local("@range_step", int_type), int_type));
	} else {
		for_container_variables.push_back(Address(Address::LOCAL_VARIABLE, add_local("@container_pos", p_list_type), p_list_type));
	}
}

void ZVScriptByteCodeGenerator::write_for_list_assignment(const Address &p_list) {
	append_opcode(ZF::OPCODE_ASSIGN);
	append(for_container_variables.back()->get());
	append(p_list);
}

void ZVScriptByteCodeGenerator::write_for_range_assignment(const Address &p_from, const Address &p_to, const Address &p_step) {
	const Address pairs[3][2] = {
		{ for_range_from_variables.back()->get(), p_from },
		{ for_range_to_variables.back()->get(), p_to },
		{ for_range_step_variables.back()->get(), p_step },
	};
	for (const auto &pair : pairs) {
		if (pair[0].type == pair[1].type) {
			write_assign(pair[0], pair[1]);
		} else {
			write_assign_with_conversion(pair[0], pair[1]);
		}
	}
}

void ZVScriptByteCodeGenerator::write_for(const Address &p_variable, bool p_use_conversion, bool p_is_range) {
	const Address counter = for_counter_variables.back()->get();
	current_breaks_to_patch.push_back(List<int>());

	ZF::Opcode begin_opcode = ZF::OPCODE_ITERATE_BEGIN;
	ZF::Opcode iterate_opcode = ZF::OPCODE_ITERATE;
	Address container;
	if (p_is_range) {
		begin_opcode = ZF::OPCODE_ITERATE_BEGIN_RANGE;
		iterate_opcode = ZF::OPCODE_ITERATE_RANGE;
	} else {
		container = for_container_variables.back()->get();
		if (container.type.has_type) {
			if (container.type.kind == ZVScriptDataType::BUILTIN) {
				int offset = -1;
				switch (container.type.builtin_type) {
					case Variant::INT:
						offset = 1;
						break;
					case Variant::FLOAT:
						offset = 2;
						break;
					case Variant::VECTOR2:
						offset = 3;
						break;
					case Variant::VECTOR2I:
						offset = 4;
						break;
					case Variant::VECTOR3:
						offset = 5;
						break;
					case Variant::VECTOR3I:
						offset = 6;
						break;
					case Variant::STRING:
						offset = 7;
						break;
					case Variant::DICTIONARY:
						offset = 8;
						break;
					case Variant::ARRAY:
						offset = 9;
						break;
					default:
						if (container.type.builtin_type >= Variant::PACKED_BYTE_ARRAY) {
							offset = 10 + (container.type.builtin_type - Variant::PACKED_BYTE_ARRAY);
						}
				}
				if (offset > 0) {
					begin_opcode = ZF::Opcode(ZF::OPCODE_ITERATE_BEGIN + offset);
					iterate_opcode = ZF::Opcode(ZF::OPCODE_ITERATE + offset);
				}
			} else {
				begin_opcode = ZF::OPCODE_ITERATE_BEGIN_OBJECT;
				iterate_opcode = ZF::OPCODE_ITERATE_OBJECT;
			}
		}
	}

	Address temp;
	if (p_use_conversion) {
		temp = Address(Address::LOCAL_VARIABLE, add_local("@iterator_temp", ZVScriptDataType()));
	}
	const Address iteration_target = p_use_conversion ? temp : p_variable;

	append_opcode(begin_opcode);
	append(counter);
	if (p_is_range) {
		append(for_range_from_variables.back()->get());
		append(for_range_to_variables.back()->get());
		append(for_range_step_variables.back()->get());
	} else {
		append(container);
	}
	append(iteration_target);
	for_jmp_addrs.push_back(opcodes.size());
	append(0);

	append_opcode(ZF::OPCODE_JUMP);
	append(opcodes.size() + (p_is_range ? 7 : 6));

	continue_addrs.push_back(opcodes.size());
	append_opcode(iterate_opcode);
	append(counter);
	if (p_is_range) {
		append(for_range_to_variables.back()->get());
		append(for_range_step_variables.back()->get());
	} else {
		append(container);
	}
	append(iteration_target);
	for_jmp_addrs.push_back(opcodes.size());
	append(0);

	if (p_use_conversion) {
		write_assign_with_conversion(p_variable, temp);
		if (p_variable.type.can_contain_object()) {
			clear_address(temp);
		}
	}
}

void ZVScriptByteCodeGenerator::write_endfor(bool p_is_range) {
	append_opcode(ZF::OPCODE_JUMP);
	append(continue_addrs.back()->get());
	continue_addrs.pop_back();
	for (int i = 0; i < 2; i++) {
		patch_jump(for_jmp_addrs.back()->get());
		for_jmp_addrs.pop_back();
	}
	for (int E : current_breaks_to_patch.back()->get()) {
		patch_jump(E);
	}
	current_breaks_to_patch.pop_back();
	for_counter_variables.pop_back();
	if (p_is_range) {
		for_range_from_variables.pop_back();
		for_range_to_variables.pop_back();
		for_range_step_variables.pop_back();
	} else {
		for_container_variables.pop_back();
	}
}

void ZVScriptByteCodeGenerator::start_while_condition() {
	current_breaks_to_patch.push_back(List<int>());
	continue_addrs.push_back(opcodes.size());
}

void ZVScriptByteCodeGenerator::write_while(const Address &p_condition) {
	append_opcode(ZF::OPCODE_JUMP_IF_NOT);
	append(p_condition);
	while_jmp_addrs.push_back(opcodes.size());
	append(0);
}

void ZVScriptByteCodeGenerator::write_endwhile() {
	append_opcode(ZF::OPCODE_JUMP);
	append(continue_addrs.back()->get());
	continue_addrs.pop_back();
	patch_jump(while_jmp_addrs.back()->get());
	while_jmp_addrs.pop_back();
	for (int E : current_breaks_to_patch.back()->get()) {
		patch_jump(E);
	}
	current_breaks_to_patch.pop_back();
}

void ZVScriptByteCodeGenerator::write_break() {
	append_opcode(ZF::OPCODE_JUMP);
	current_breaks_to_patch.back()->get().push_back(opcodes.size());
	append(0);
}

void ZVScriptByteCodeGenerator::write_continue() {
	append_opcode(ZF::OPCODE_JUMP);
	append(continue_addrs.back()->get());
}

void ZVScriptByteCodeGenerator::write_breakpoint() {
	append_opcode(ZF::OPCODE_BREAKPOINT);
}

void ZVScriptByteCodeGenerator::write_newline(int p_line) {
	ZVScriptLanguage *language = ZVScriptLanguage::get_singleton();
	if (language && language->should_track_call_stack()) {
		append_opcode(ZF::OPCODE_LINE);
		append(p_line);
		current_line = p_line;
	}
}

void ZVScriptByteCodeGenerator::write_return(const Address &p_return_value) {
	const ZVScriptDataType &r = function->return_type;
	const ZVScriptDataType &v = p_return_value.type;

	if (!r.has_type) {
		append_opcode(ZF::OPCODE_RETURN);
		append(p_return_value);
	} else if (is_typed_container(r)) {
		append_opcode(r.builtin_type == Variant::ARRAY ? ZF::OPCODE_RETURN_TYPED_ARRAY : ZF::OPCODE_RETURN_TYPED_DICTIONARY);
		append(p_return_value);
		append_container_descriptors(r);
	} else if (v.has_type) {
		if (r.kind == ZVScriptDataType::BUILTIN && v.kind == ZVScriptDataType::BUILTIN && v.builtin_type != r.builtin_type) {
			append_opcode(ZF::OPCODE_RETURN_TYPED_BUILTIN);
			append(p_return_value);
			append(r.builtin_type);
		} else {
			append_opcode(ZF::OPCODE_RETURN);
			append(p_return_value);
		}
	} else {
		switch (r.kind) {
			case ZVScriptDataType::BUILTIN:
				append_opcode(ZF::OPCODE_RETURN_TYPED_BUILTIN);
				append(p_return_value);
				append(r.builtin_type);
				break;
			case ZVScriptDataType::NATIVE:
				append_opcode(ZF::OPCODE_RETURN_TYPED_NATIVE);
				append(p_return_value);
				append_native_class_constant(r.native_type);
				break;
			case ZVScriptDataType::SCRIPT:
			case ZVScriptDataType::ZVSCRIPT:
				append_opcode(ZF::OPCODE_RETURN_TYPED_SCRIPT);
				append(p_return_value);
				append_script_constant(r);
				break;
			default:
				ERR_PRINT("Compiler bug: unresolved return.");
				append_opcode(ZF::OPCODE_RETURN);
				append(p_return_value);
		}
	}
}

void ZVScriptByteCodeGenerator::write_assert(const Address &p_test, const Address &p_message) {
	append_opcode(ZF::OPCODE_ASSERT);
	append(p_test);
	append(p_message);
}

ZVScriptByteCodeGenerator::~ZVScriptByteCodeGenerator() {
	if (!ended && function != nullptr) {
		memdelete(function);
	}
}
