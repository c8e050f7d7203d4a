// The bytecode interpreter: call entry, frame, threaded dispatch and exit, and the
// handlers of every instruction.

#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/object/method_bind.h"
#include "core/os/os.h"
#include "core/variant/variant_internal.h"
#include "modules/zvscript/zvscript.h"
#include "modules/zvscript/zvscript_lambda_callable.h"

#include <alloca.h>

namespace {

// Nested script calls allowed on one thread before a call is refused outright.
constexpr int MAX_CALL_DEPTH = 2048;

thread_local int call_depth = 0;

// Guards the inline caches of the generic operator instruction; created on first use.
Mutex &operator_cache_mutex() {
	static Mutex *mutex = new Mutex;
	return *mutex;
}

// Makes a slot hold a value of the type before a validated instruction writes into it.
_FORCE_INLINE_ void type_adjust(Variant *p_slot, Variant::Type p_type) {
	if (p_slot->get_type() != p_type || p_type == Variant::OBJECT || p_type >= Variant::PACKED_BYTE_ARRAY) {
		VariantInternal::initialize(p_slot, p_type);
	}
}

// Whether making a slot hold the type would replace its current value.
_FORCE_INLINE_ bool adjust_replaces(const Variant *p_slot, Variant::Type p_type) {
	return p_slot->get_type() != p_type || p_type == Variant::OBJECT || p_type >= Variant::PACKED_BYTE_ARRAY;
}

// Runs a validated evaluator into a slot of the result type. A target that is also an
// operand and would be replaced is computed aside first, so the operand is read intact.
_FORCE_INLINE_ void evaluate_into(Variant::ValidatedOperatorEvaluator p_evaluator, const Variant *p_a, const Variant *p_b, Variant *r_dst, Variant::Type p_ret_type) {
	if (unlikely((r_dst == p_a || r_dst == p_b) && adjust_replaces(r_dst, p_ret_type))) {
		Variant result;
		VariantInternal::initialize(&result, p_ret_type);
		p_evaluator(p_a, p_b, &result);
		*r_dst = result;
		return;
	}
	type_adjust(r_dst, p_ret_type);
	p_evaluator(p_a, p_b, r_dst);
}

bool script_chain_has(const Object *p_object, const Script *p_script) {
	ScriptInstance *si = p_object->get_script_instance();
	if (!si) {
		return false;
	}
	Ref<Script> s = si->get_script();
	while (s.is_valid()) {
		if (s.ptr() == p_script) {
			return true;
		}
		s = s->get_base_script();
	}
	return false;
}

bool array_typed_as(const Array &p_array, const Variant &p_script, int p_builtin, const StringName &p_class) {
	return int(p_array.get_typed_builtin()) == p_builtin && p_array.get_typed_class_name() == p_class && p_array.get_typed_script() == p_script;
}

bool dictionary_typed_as(const Dictionary &p_dict, const Variant &p_key_script, const Variant &p_value_script, int p_key_builtin, const StringName &p_key_class, int p_value_builtin, const StringName &p_value_class) {
	return int(p_dict.get_typed_key_builtin()) == p_key_builtin && p_dict.get_typed_key_class_name() == p_key_class && p_dict.get_typed_key_script() == p_key_script &&
			int(p_dict.get_typed_value_builtin()) == p_value_builtin && p_dict.get_typed_value_class_name() == p_value_class && p_dict.get_typed_value_script() == p_value_script;
}

// An object iterates itself: the counter travels in a one-element Array the object may change.
bool object_iteration_step(Object *p_obj, const StringName &p_method, Variant *r_counter, Variant *r_iterator) {
	Array ref = { *r_counter };
	Variant vref = ref;
	const Variant *args[] = { &vref };
	Callable::CallError ce;
	const Variant has_next = p_obj->callp(p_method, args, 1, ce);
	if (!has_next.booleanize()) {
		return false;
	}
	*r_counter = ref[0];
	const Variant *get_args[] = { r_counter };
	*r_iterator = p_obj->callp(ZVS_SNAME("_iter_get"), get_args, 1, ce);
	return true;
}

} // namespace

Variant zvscript_default_variant_for_data_type(const ZVScriptDataType &p_type) {
	if (p_type.kind != ZVScriptDataType::BUILTIN) {
		return Variant();
	}
	if (p_type.builtin_type == Variant::ARRAY) {
		Array array;
		if (p_type.has_container_element_type(0)) {
			const ZVScriptDataType &element = p_type.container_element_types[0];
			array.set_typed(element.builtin_type, element.native_type, element.script_type);
		}
		return array;
	}
	if (p_type.builtin_type == Variant::DICTIONARY) {
		Dictionary dict;
		if (p_type.has_container_element_types()) {
			const ZVScriptDataType key = p_type.get_container_element_type_or_variant(0);
			const ZVScriptDataType value = p_type.get_container_element_type_or_variant(1);
			dict.set_typed(key.builtin_type, key.native_type, key.script_type, value.builtin_type, value.native_type, value.script_type);
		}
		return dict;
	}
	Callable::CallError ce;
	Variant variant;
	Variant::construct(p_type.builtin_type, variant, nullptr, 0, ce);
	ERR_FAIL_COND_V(ce.error != Callable::CallError::CALL_OK, Variant());
	return variant;
}

String ZVScriptFunction::_get_call_error(const String &p_where, const Variant **p_argptrs, int p_argcount, const Variant &p_ret, const Callable::CallError &p_err) {
	switch (p_err.error) {
		case Callable::CallError::CALL_OK:
			return String();
		case Callable::CallError::CALL_ERROR_INVALID_METHOD:
			if (p_ret.get_type() == Variant::STRING && !p_ret.operator String().is_empty()) {
				return "Invalid call " + p_where + ": " + p_ret.operator String();
			}
			return "Invalid call. Nonexistent " + p_where + ".";
		case Callable::CallError::CALL_ERROR_INVALID_ARGUMENT:
			ERR_FAIL_INDEX_V_MSG(p_err.argument, p_argcount, "Bug: Invalid call error argument index.", "Bug: Invalid call error argument index.");
			ERR_FAIL_NULL_V_MSG(p_argptrs[p_err.argument], "Bug: Argument is null pointer.", "Bug: Argument is null pointer.");
			return "Invalid type in " + p_where + ". Cannot convert argument " + String::num_int64(p_err.argument + 1) + " from " + Variant::get_type_name(p_argptrs[p_err.argument]->get_type()) + " to " + Variant::get_type_name(Variant::Type(p_err.expected)) + ".";
		case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
		case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
			return "Invalid call to " + p_where + ". Expected " + String::num_int64(p_err.expected) + " argument(s).";
		case Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL:
			return "Attempt to call " + p_where + " on a null instance.";
		case Callable::CallError::CALL_ERROR_METHOD_NOT_CONST:
			return "Attempt to call " + p_where + " on a const instance.";
	}
	return "Bug: Invalid call error code " + String::num_int64(p_err.error) + ".";
}

String ZVScriptFunction::_get_callable_call_error(const String &p_where, const Callable &p_callable, const Variant **p_argptrs, int p_argcount, const Variant &p_ret, const Callable::CallError &p_err) {
	Vector<Variant> binds;
	p_callable.get_bound_arguments_ref(binds);
	const int unbound = p_callable.get_unbound_arguments_count();
	if (p_argcount - unbound < 0) {
		return "Callable unbinds " + String::num_int64(unbound) + " arguments, but called with " + String::num_int64(p_argcount);
	}
	Vector<const Variant *> argptrs;
	argptrs.resize(p_argcount - unbound + binds.size());
	int i = 0;
	for (; i < p_argcount - unbound; i++) {
		argptrs.edit[i] = p_argptrs[i];
	}
	for (int j = 0; j < binds.size(); j++, i++) {
		argptrs.edit[i] = &binds[j];
	}
	return _get_call_error(p_where, (const Variant **)argptrs.ptr(), argptrs.size(), p_ret, p_err);
}

#if defined(__GNUC__) || defined(__clang__)
#define ZVS_COMPUTED_GOTO 1
#else
#define ZVS_COMPUTED_GOTO 0
#endif

Variant ZVScriptFunction::call(ZVScriptInstance *p_instance, const Variant **p_args, int p_argcount, Callable::CallError &r_err, CallState *p_state) {
	if (unlikely(!code_ptr)) {
		return zvscript_default_variant_for_data_type(return_type);
	}

	r_err.error = Callable::CallError::CALL_OK;

	call_depth++;
	if (unlikely(call_depth > MAX_CALL_DEPTH)) {
		call_depth--;
		return zvscript_default_variant_for_data_type(return_type);
	}

	Variant retvalue;
	Variant *stack = nullptr;
	Variant **instruction_args = nullptr;
	int defarg = 0;
	int ip = 0;
	int line = initial_line;
	String err_text;
	bool awaited = false;
	ObjectID owner_id;

	ZVScriptLanguage *language = ZVScriptLanguage::get_singleton();

	if (p_state) {
		stack = (Variant *)p_state->stack.ptrw();
		instruction_args = (Variant **)&p_state->stack.ptrw()[sizeof(Variant) * p_state->stack_size];
		line = p_state->line;
		ip = p_state->ip;
		defarg = p_state->defarg;
		p_instance = p_state->instance;
	} else {
		if (p_argcount != argument_count) {
			if (p_argcount > argument_count) {
				if (vararg_index < 0) {
					r_err.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
					r_err.expected = argument_count;
					call_depth--;
					return zvscript_default_variant_for_data_type(return_type);
				}
			} else if (p_argcount < argument_count - default_arg_count) {
				r_err.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
				r_err.expected = argument_count - default_arg_count;
				call_depth--;
				return zvscript_default_variant_for_data_type(return_type);
			} else {
				defarg = argument_count - p_argcount;
			}
		}

		// One block for the value stack, the instruction-argument area and a spare slot.
		const size_t alloca_size = sizeof(Variant) * (size_t(stack_size) + 1) + sizeof(Variant *) * size_t(instruction_args_size);
		uint8_t *block = (uint8_t *)alloca(alloca_size);
		stack = (Variant *)block;

		const int filled = MIN(p_argcount, argument_count);
		for (int i = 0; i < filled; i++) {
			const ZVScriptDataType &t = argument_types[i];
			Variant *slot = &stack[i + FIXED_ADDRESSES_MAX];
			if (!t.has_type || t.is_type(*p_args[i])) {
				memnew_placement(slot, Variant(*p_args[i]));
				continue;
			}
			if (!t.is_type(*p_args[i], true)) {
				for (int j = 0; j < i; j++) {
					stack[j + FIXED_ADDRESSES_MAX].~Variant();
				}
				r_err.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
				r_err.argument = i;
				r_err.expected = t.builtin_type;
				call_depth--;
				return zvscript_default_variant_for_data_type(return_type);
			}
			if (t.kind == ZVScriptDataType::BUILTIN) {
				if (t.builtin_type == Variant::DICTIONARY && t.has_container_element_types()) {
					const ZVScriptDataType key = t.get_container_element_type_or_variant(0);
					const ZVScriptDataType value = t.get_container_element_type_or_variant(1);
					memnew_placement(slot, Variant(Dictionary(p_args[i]->operator Dictionary(), key.builtin_type, key.native_type, key.script_type, value.builtin_type, value.native_type, value.script_type)));
				} else if (t.builtin_type == Variant::ARRAY && t.has_container_element_type(0)) {
					const ZVScriptDataType &element = t.container_element_types[0];
					memnew_placement(slot, Variant(Array(p_args[i]->operator Array(), element.builtin_type, element.native_type, element.script_type)));
				} else {
					memnew_placement(slot, Variant);
					Callable::CallError ce;
					Variant::construct(t.builtin_type, *slot, &p_args[i], 1, ce);
					if (ce.error != Callable::CallError::CALL_OK) {
						for (int j = 0; j <= i; j++) {
							stack[j + FIXED_ADDRESSES_MAX].~Variant();
						}
						r_err.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
						r_err.argument = i;
						r_err.expected = t.builtin_type;
						call_depth--;
						return zvscript_default_variant_for_data_type(return_type);
					}
				}
			} else {
				memnew_placement(slot, Variant(*p_args[i]));
			}
		}
		for (int i = filled + FIXED_ADDRESSES_MAX; i < stack_size; i++) {
			memnew_placement(&stack[i], Variant);
		}

		if (vararg_index >= 0) {
			Array vararg;
			if (p_argcount > argument_count) {
				vararg.resize(p_argcount - argument_count);
				for (int i = 0; i < p_argcount - argument_count; i++) {
					vararg[i] = *p_args[i + argument_count];
				}
			}
			stack[vararg_index] = vararg;
		}

		if (instruction_args_size) {
			instruction_args = (Variant **)&block[sizeof(Variant) * stack_size];
		}

		for (const KeyValue<int, Variant::Type> &E : temporary_slots) {
			type_adjust(&stack[E.key], E.value);
		}
	}

	ZVScript *frame_script = script;
	if (p_instance) {
		memnew_placement(&stack[ADDR_STACK_SELF], Variant(p_instance->owner));
		frame_script = p_instance->script.ptr();
		owner_id = p_instance->owner->get_instance_id();
	} else {
		memnew_placement(&stack[ADDR_STACK_SELF], Variant);
	}
	memnew_placement(&stack[ADDR_STACK_CLASS], Variant(frame_script));
	memnew_placement(&stack[ADDR_STACK_NIL], Variant);

	ZVScriptLanguage::CallLevel call_level;
	bool level_pushed = false;
	if (language && language->track_call_stack) {
		level_pushed = language->enter_function(&call_level, p_instance, this, stack, &ip, &line);
	}

	Variant *variant_addresses[ADDR_TYPE_MAX] = { stack, constants_ptr, p_instance ? p_instance->members.ptrw() : nullptr };
	const int *const _code_ptr = code_ptr;

	// Decodes one operand word into its slot; a slot in an area the call lacks stops it.
#define GET_VARIANT_PTR(m_v, m_code_ofs)                                                              \
	Variant *m_v;                                                                                     \
	{                                                                                                 \
		const int _a = _code_ptr[ip + 1 + (m_code_ofs)];                                             \
		Variant *_base = variant_addresses[(_a & ADDR_TYPE_MASK) >> ADDR_BITS];                      \
		if (unlikely(!_base)) {                                                                       \
			err_text = "Trying to use an instance member without an instance.";                      \
			OPCODE_BREAK;                                                                             \
		}                                                                                             \
		m_v = _base + (_a & ADDR_MASK);                                                              \
	}
#define GET_INSTRUCTION_ARG(m_v, m_idx) Variant *m_v = instruction_args[m_idx]

	// Loop steps write the value in place while the loop variable keeps its type; a body
	// that stored something else there gets a plain assignment instead of a reinterpretation.
#define WRITE_ITERATOR(m_slot, m_type, m_getter, m_value)             \
	if (likely((m_slot)->get_type() == Variant::m_type)) {           \
		*VariantInternal::m_getter(m_slot) = (m_value);              \
	} else {                                                          \
		*(m_slot) = (m_value);                                        \
	}

	// Loads the address operands of a counted instruction into the argument area.
#define LOAD_INSTRUCTION_ARGS                                                \
	int instr_arg_count = _code_ptr[ip + 1];                                 \
	for (int _i = 0; _i < instr_arg_count; _i++) {                           \
		GET_VARIANT_PTR(_v, _i + 1);                                          \
		instruction_args[_i] = _v;                                            \
	}                                                                        \
	ip += 1; /* The count word; handlers index from the opcode as before. */

	// After a call that ran foreign code: the running object may be gone.
#define CHECK_INSTANCE_ALIVE                                                  \
	if (p_instance && unlikely(ObjectDB::get_instance(owner_id) == nullptr)) { \
		p_instance = nullptr;                                                 \
		variant_addresses[ADDR_TYPE_MEMBER] = nullptr;                        \
		call_level.instance = nullptr;                                        \
	}

#if ZVS_COMPUTED_GOTO
	static const void *switch_table_ops[] = {
#include "modules/zvscript/zvscript_vm_labels.inc"
	};
	static_assert(sizeof(switch_table_ops) / sizeof(switch_table_ops[0]) == OPCODE_MAX, "one handler per opcode");
#define OPCODE(m_op) L_##m_op:
#define OPCODE_WHILE(m_test)
#define OPCODES_END
#define OPCODES_OUT
#define DISPATCH_OPCODE goto *switch_table_ops[_code_ptr[ip]]
#define OPCODE_SWITCH(m_test) DISPATCH_OPCODE;
#define OPCODE_BREAK goto stop_function
#define OPCODE_OUT goto exit_function
#else
#error "The interpreter needs computed jumps (GCC or Clang)."
#endif

	OPCODE_SWITCH(_code_ptr[ip]) {
		OPCODE(OPCODE_OPERATOR) {
			GET_VARIANT_PTR(a, 0);
			GET_VARIANT_PTR(b, 1);
			GET_VARIANT_PTR(dst, 2);
			int *cache = const_cast<int *>(&_code_ptr[ip + 5]);
			const int signature = (int(a->get_type()) << 8) + int(b->get_type());
			if (unlikely(cache[0] == 0)) {
				const Variant::Operator op = (Variant::Operator)_code_ptr[ip + 4];
				MutexLock lock(operator_cache_mutex());
				Variant::ValidatedOperatorEvaluator evaluator = Variant::get_validated_operator_evaluator(op, a->get_type(), b->get_type());
				if (!evaluator) {
					err_text = "Invalid operands '" + Variant::get_type_name(a->get_type()) + "' and '" + Variant::get_type_name(b->get_type()) + "' in operator '" + Variant::get_operator_name(op) + "'.";
					OPCODE_BREAK;
				}
				const Variant::Type ret_type = Variant::get_operator_return_type(op, a->get_type(), b->get_type());
				evaluate_into(evaluator, a, b, dst, ret_type);
				if (cache[0] == 0) {
					cache[1] = ret_type;
					uint64_t bits = (uint64_t)(uintptr_t)evaluator;
					cache[2] = int(uint32_t(bits));
					cache[3] = int(uint32_t(bits >> 32));
					cache[0] = signature;
				}
			} else if (cache[0] == signature) {
				const uint64_t bits = uint64_t(uint32_t(cache[2])) | (uint64_t(uint32_t(cache[3])) << 32);
				Variant::ValidatedOperatorEvaluator evaluator = (Variant::ValidatedOperatorEvaluator)(uintptr_t)bits;
				evaluate_into(evaluator, a, b, dst, Variant::Type(cache[1]));
			} else {
				bool valid;
				Variant::evaluate((Variant::Operator)_code_ptr[ip + 4], *a, *b, *dst, valid);
			}
			ip += 9;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_OPERATOR_VALIDATED) {
			GET_VARIANT_PTR(a, 0);
			GET_VARIANT_PTR(b, 1);
			GET_VARIANT_PTR(dst, 2);
			operator_funcs_ptr[_code_ptr[ip + 4]](a, b, dst);
			ip += 5;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_TYPE_TEST_BUILTIN) {
			GET_VARIANT_PTR(dst, 0);
			GET_VARIANT_PTR(value, 1);
			*dst = value->get_type() == Variant::Type(_code_ptr[ip + 3]);
			ip += 4;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_TYPE_TEST_ARRAY) {
			GET_VARIANT_PTR(dst, 0);
			GET_VARIANT_PTR(value, 1);
			GET_VARIANT_PTR(script_type, 2);
			const int builtin = _code_ptr[ip + 4];
			const StringName &class_name = global_names_ptr[_code_ptr[ip + 5]];
			bool result = false;
			if (value->get_type() == Variant::ARRAY) {
				result = array_typed_as(*VariantInternal::get_array(value), *script_type, builtin, class_name);
			}
			*dst = result;
			ip += 6;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_TYPE_TEST_DICTIONARY) {
			GET_VARIANT_PTR(dst, 0);
			GET_VARIANT_PTR(value, 1);
			GET_VARIANT_PTR(key_script, 2);
			GET_VARIANT_PTR(value_script, 3);
			bool result = false;
			if (value->get_type() == Variant::DICTIONARY) {
				result = dictionary_typed_as(*VariantInternal::get_dictionary(value), *key_script, *value_script, _code_ptr[ip + 5], global_names_ptr[_code_ptr[ip + 6]], _code_ptr[ip + 7], global_names_ptr[_code_ptr[ip + 8]]);
			}
			*dst = result;
			ip += 9;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_TYPE_TEST_NATIVE) {
			GET_VARIANT_PTR(dst, 0);
			GET_VARIANT_PTR(value, 1);
			const StringName &native_type = global_names_ptr[_code_ptr[ip + 3]];
			bool was_freed = false;
			Object *object = value->get_validated_object_with_check(was_freed);
			if (was_freed) {
				err_text = "Left operand of 'is' is a previously freed instance.";
				OPCODE_BREAK;
			}
			*dst = object && ClassDB::is_parent_class(object->get_class_name(), native_type);
			ip += 4;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_TYPE_TEST_SCRIPT) {
			GET_VARIANT_PTR(dst, 0);
			GET_VARIANT_PTR(value, 1);
			GET_VARIANT_PTR(type, 2);
			bool was_freed = false;
			Object *object = value->get_validated_object_with_check(was_freed);
			if (was_freed) {
				err_text = "Left operand of 'is' is a previously freed instance.";
				OPCODE_BREAK;
			}
			bool result = false;
			Script *script_type = Object::cast_to<Script>(type->operator Object *());
			if (object && script_type) {
				result = script_chain_has(object, script_type);
			}
			*dst = result;
			ip += 4;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_SET_KEYED) {
			GET_VARIANT_PTR(dst, 0);
			GET_VARIANT_PTR(index, 1);
			GET_VARIANT_PTR(value, 2);
			bool valid;
			dst->set(*index, *value, &valid);
			ip += 4;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_SET_KEYED_VALIDATED) {
			GET_VARIANT_PTR(dst, 0);
			GET_VARIANT_PTR(index, 1);
			GET_VARIANT_PTR(value, 2);
			bool valid;
			keyed_setters_ptr[_code_ptr[ip + 4]](dst, index, value, &valid);
			ip += 5;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_SET_INDEXED_VALIDATED) {
			GET_VARIANT_PTR(dst, 0);
			GET_VARIANT_PTR(index, 1);
			GET_VARIANT_PTR(value, 2);
			bool oob;
			indexed_setters_ptr[_code_ptr[ip + 4]](dst, *VariantInternal::get_int(index), value, &oob);
			ip += 5;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_GET_KEYED) {
			GET_VARIANT_PTR(src, 0);
			GET_VARIANT_PTR(key, 1);
			GET_VARIANT_PTR(dst, 2);
			bool valid;
			// Through a copy: the target may be the source itself.
			Variant ret = src->get(*key, &valid);
			*dst = ret;
			ip += 4;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_GET_KEYED_VALIDATED) {
			GET_VARIANT_PTR(src, 0);
			GET_VARIANT_PTR(key, 1);
			GET_VARIANT_PTR(dst, 2);
			bool valid;
			keyed_getters_ptr[_code_ptr[ip + 4]](src, key, dst, &valid);
			ip += 5;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_GET_INDEXED_VALIDATED) {
			GET_VARIANT_PTR(src, 0);
			GET_VARIANT_PTR(index, 1);
			GET_VARIANT_PTR(dst, 2);
			bool oob;
			indexed_getters_ptr[_code_ptr[ip + 4]](src, *VariantInternal::get_int(index), dst, &oob);
			ip += 5;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_SET_NAMED) {
			GET_VARIANT_PTR(dst, 0);
			GET_VARIANT_PTR(value, 1);
			bool valid;
			dst->set_named(global_names_ptr[_code_ptr[ip + 3]], *value, valid);
			ip += 4;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_SET_NAMED_VALIDATED) {
			GET_VARIANT_PTR(dst, 0);
			GET_VARIANT_PTR(value, 1);
			setters_ptr[_code_ptr[ip + 3]](dst, value);
			ip += 4;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_GET_NAMED) {
			GET_VARIANT_PTR(src, 0);
			GET_VARIANT_PTR(dst, 1);
			bool valid;
			Variant ret = src->get_named(global_names_ptr[_code_ptr[ip + 3]], valid);
			*dst = ret;
			ip += 4;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_GET_NAMED_VALIDATED) {
			GET_VARIANT_PTR(src, 0);
			GET_VARIANT_PTR(dst, 1);
			getters_ptr[_code_ptr[ip + 3]](src, dst);
			ip += 4;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_SET_MEMBER) {
			GET_VARIANT_PTR(value, 0);
			if (!p_instance) {
				err_text = "Trying to use an instance member without an instance.";
				OPCODE_BREAK;
			}
			bool valid;
			ClassDB::set_property(p_instance->owner, global_names_ptr[_code_ptr[ip + 2]], *value, &valid);
			ip += 3;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_GET_MEMBER) {
			GET_VARIANT_PTR(dst, 0);
			if (!p_instance) {
				err_text = "Trying to use an instance member without an instance.";
				OPCODE_BREAK;
			}
			ClassDB::get_property(p_instance->owner, global_names_ptr[_code_ptr[ip + 2]], *dst);
			ip += 3;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_SET_STATIC_VARIABLE) {
			GET_VARIANT_PTR(value, 0);
			GET_VARIANT_PTR(class_slot, 1);
			ZVScript *owner_script = Object::cast_to<ZVScript>(class_slot->operator Object *());
			if (!owner_script) {
				err_text = "Trying to use a static variable of a class that is not loaded.";
				OPCODE_BREAK;
			}
			owner_script->static_variables.edit[_code_ptr[ip + 3]] = *value;
			ip += 4;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_GET_STATIC_VARIABLE) {
			GET_VARIANT_PTR(dst, 0);
			GET_VARIANT_PTR(class_slot, 1);
			ZVScript *owner_script = Object::cast_to<ZVScript>(class_slot->operator Object *());
			if (!owner_script) {
				err_text = "Trying to use a static variable of a class that is not loaded.";
				OPCODE_BREAK;
			}
			*dst = owner_script->static_variables[_code_ptr[ip + 3]];
			ip += 4;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ASSIGN) {
			GET_VARIANT_PTR(dst, 0);
			GET_VARIANT_PTR(src, 1);
			*dst = *src;
			ip += 3;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ASSIGN_NULL) {
			GET_VARIANT_PTR(dst, 0);
			*dst = Variant();
			ip += 2;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ASSIGN_TRUE) {
			GET_VARIANT_PTR(dst, 0);
			*dst = true;
			ip += 2;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ASSIGN_FALSE) {
			GET_VARIANT_PTR(dst, 0);
			*dst = false;
			ip += 2;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ASSIGN_TYPED_BUILTIN) {
			GET_VARIANT_PTR(dst, 0);
			GET_VARIANT_PTR(src, 1);
			const Variant::Type type = Variant::Type(_code_ptr[ip + 3]);
			if (src->get_type() == type) {
				*dst = *src;
			} else {
				Callable::CallError ce;
				Variant converted;
				const Variant *arg = src;
				Variant::construct(type, converted, &arg, 1, ce);
				if (ce.error != Callable::CallError::CALL_OK) {
					err_text = "Trying to assign value of type '" + Variant::get_type_name(src->get_type()) + "' to a variable of type '" + Variant::get_type_name(type) + "'.";
				}
				*dst = converted;
			}
			ip += 4;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ASSIGN_TYPED_ARRAY) {
			GET_VARIANT_PTR(dst, 0);
			GET_VARIANT_PTR(src, 1);
			GET_VARIANT_PTR(script_type, 2);
			if (src->get_type() != Variant::ARRAY || !array_typed_as(*VariantInternal::get_array(src), *script_type, _code_ptr[ip + 4], global_names_ptr[_code_ptr[ip + 5]])) {
				err_text = "Trying to assign an array of type \"" + Variant::get_type_name(src->get_type()) + "\" to a variable of type \"Array[" + Variant::get_type_name(Variant::Type(_code_ptr[ip + 4])) + "]\".";
				OPCODE_BREAK;
			}
			*dst = *src;
			ip += 6;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ASSIGN_TYPED_DICTIONARY) {
			GET_VARIANT_PTR(dst, 0);
			GET_VARIANT_PTR(src, 1);
			GET_VARIANT_PTR(key_script, 2);
			GET_VARIANT_PTR(value_script, 3);
			if (src->get_type() != Variant::DICTIONARY || !dictionary_typed_as(*VariantInternal::get_dictionary(src), *key_script, *value_script, _code_ptr[ip + 5], global_names_ptr[_code_ptr[ip + 6]], _code_ptr[ip + 7], global_names_ptr[_code_ptr[ip + 8]])) {
				err_text = "Trying to assign a dictionary of another typing to a typed dictionary variable.";
				OPCODE_BREAK;
			}
			*dst = *src;
			ip += 9;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ASSIGN_TYPED_NATIVE) {
			GET_VARIANT_PTR(dst, 0);
			GET_VARIANT_PTR(src, 1);
			*dst = *src;
			ip += 4;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ASSIGN_TYPED_SCRIPT) {
			GET_VARIANT_PTR(dst, 0);
			GET_VARIANT_PTR(src, 1);
			*dst = *src;
			ip += 4;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_CAST_TO_BUILTIN) {
			GET_VARIANT_PTR(src, 0);
			GET_VARIANT_PTR(dst, 1);
			Callable::CallError ce;
			Variant converted;
			const Variant *arg = src;
			Variant::construct(Variant::Type(_code_ptr[ip + 3]), converted, &arg, 1, ce);
			*dst = converted;
			ip += 4;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_CAST_TO_NATIVE) {
			GET_VARIANT_PTR(src, 0);
			GET_VARIANT_PTR(dst, 1);
			GET_VARIANT_PTR(to_type, 2);
			ZVScriptNativeClass *native = Object::cast_to<ZVScriptNativeClass>(to_type->operator Object *());
			bool was_freed = false;
			Object *object = src->get_type() == Variant::OBJECT ? src->get_validated_object_with_check(was_freed) : nullptr;
			if (object && native && !ClassDB::is_parent_class(object->get_class_name(), native->get_name())) {
				*dst = Variant();
			} else if (was_freed) {
				*dst = Variant();
			} else {
				*dst = *src;
			}
			ip += 4;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_CAST_TO_SCRIPT) {
			GET_VARIANT_PTR(src, 0);
			GET_VARIANT_PTR(dst, 1);
			GET_VARIANT_PTR(to_type, 2);
			Script *script_type = Object::cast_to<Script>(to_type->operator Object *());
			bool was_freed = false;
			Object *object = src->get_type() == Variant::OBJECT ? src->get_validated_object_with_check(was_freed) : nullptr;
			if (object && script_type && script_chain_has(object, script_type)) {
				*dst = *src;
			} else {
				*dst = Variant();
			}
			ip += 4;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_CONSTRUCT) {
			LOAD_INSTRUCTION_ARGS
			const int argc = _code_ptr[ip + instr_arg_count + 1];
			const Variant::Type type = Variant::Type(_code_ptr[ip + instr_arg_count + 2]);
			GET_INSTRUCTION_ARG(dst, argc);
			Callable::CallError ce;
			Variant constructed;
			Variant::construct(type, constructed, (const Variant **)instruction_args, argc, ce);
			if (ce.error != Callable::CallError::CALL_OK) {
				err_text = "Invalid arguments to construct '" + Variant::get_type_name(type) + "'.";
			}
			*dst = constructed;
			ip += instr_arg_count + 3;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_CONSTRUCT_VALIDATED) {
			LOAD_INSTRUCTION_ARGS
			const int argc = _code_ptr[ip + instr_arg_count + 1];
			GET_INSTRUCTION_ARG(dst, argc);
			constructors_ptr[_code_ptr[ip + instr_arg_count + 2]](dst, (const Variant **)instruction_args);
			ip += instr_arg_count + 3;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_CONSTRUCT_ARRAY) {
			LOAD_INSTRUCTION_ARGS
			const int argc = _code_ptr[ip + instr_arg_count + 1];
			Array array;
			array.resize(argc);
			for (int i = 0; i < argc; i++) {
				array[i] = *instruction_args[i];
			}
			GET_INSTRUCTION_ARG(dst, argc);
			*dst = Variant();
			*dst = array;
			ip += instr_arg_count + 2;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_CONSTRUCT_TYPED_ARRAY) {
			LOAD_INSTRUCTION_ARGS
			const int argc = _code_ptr[ip + instr_arg_count + 1];
			GET_INSTRUCTION_ARG(script_type, argc + 1);
			const Variant::Type builtin = Variant::Type(_code_ptr[ip + instr_arg_count + 2]);
			const StringName &class_name = global_names_ptr[_code_ptr[ip + instr_arg_count + 3]];
			Array array;
			array.resize(argc);
			for (int i = 0; i < argc; i++) {
				array[i] = *instruction_args[i];
			}
			GET_INSTRUCTION_ARG(dst, argc);
			*dst = Variant();
			*dst = Array(array, builtin, class_name, *script_type);
			ip += instr_arg_count + 4;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_CONSTRUCT_DICTIONARY) {
			LOAD_INSTRUCTION_ARGS
			const int pairs = _code_ptr[ip + instr_arg_count + 1];
			Dictionary dict;
			for (int i = 0; i < pairs; i++) {
				dict[*instruction_args[i * 2]] = *instruction_args[i * 2 + 1];
			}
			GET_INSTRUCTION_ARG(dst, pairs * 2);
			*dst = Variant();
			*dst = dict;
			ip += instr_arg_count + 2;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_CONSTRUCT_TYPED_DICTIONARY) {
			LOAD_INSTRUCTION_ARGS
			const int pairs = _code_ptr[ip + instr_arg_count + 1];
			GET_INSTRUCTION_ARG(key_script, pairs * 2 + 1);
			GET_INSTRUCTION_ARG(value_script, pairs * 2 + 2);
			const Variant::Type key_builtin = Variant::Type(_code_ptr[ip + instr_arg_count + 2]);
			const StringName &key_class = global_names_ptr[_code_ptr[ip + instr_arg_count + 3]];
			const Variant::Type value_builtin = Variant::Type(_code_ptr[ip + instr_arg_count + 4]);
			const StringName &value_class = global_names_ptr[_code_ptr[ip + instr_arg_count + 5]];
			Dictionary dict;
			for (int i = 0; i < pairs; i++) {
				dict[*instruction_args[i * 2]] = *instruction_args[i * 2 + 1];
			}
			GET_INSTRUCTION_ARG(dst, pairs * 2);
			*dst = Variant();
			*dst = Dictionary(dict, key_builtin, key_class, *key_script, value_builtin, value_class, *value_script);
			ip += instr_arg_count + 6;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_CALL_RETURN)
		OPCODE(OPCODE_CALL) {
			const bool call_ret = _code_ptr[ip] != OPCODE_CALL;
			LOAD_INSTRUCTION_ARGS
			const int argc = _code_ptr[ip + instr_arg_count + 1];
			const StringName &method = global_names_ptr[_code_ptr[ip + instr_arg_count + 2]];
			GET_INSTRUCTION_ARG(base, argc);
			Callable::CallError ce;
			Variant ret;
			base->callp(method, (const Variant **)instruction_args, argc, ret, ce);
			CHECK_INSTANCE_ALIVE
			if (call_ret) {
				GET_INSTRUCTION_ARG(dst, argc + 1);
				*dst = ret;
			}
			if (ce.error != Callable::CallError::CALL_OK) {
				// Kept for the debugger; the function goes on.
				ZVScriptLanguage::_debug_error = _get_call_error("function '" + String(method) + "' in base '" + Variant::get_type_name(base->get_type()) + "'", (const Variant **)instruction_args, argc, ret, ce);
			}
			ip += instr_arg_count + 3;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_CALL_UTILITY) {
			LOAD_INSTRUCTION_ARGS
			const int argc = _code_ptr[ip + instr_arg_count + 1];
			const StringName &function = global_names_ptr[_code_ptr[ip + instr_arg_count + 2]];
			GET_INSTRUCTION_ARG(dst, argc);
			Callable::CallError ce;
			Variant::call_utility_function(function, dst, (const Variant **)instruction_args, argc, ce);
			ip += instr_arg_count + 3;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_CALL_UTILITY_VALIDATED) {
			LOAD_INSTRUCTION_ARGS
			const int argc = _code_ptr[ip + instr_arg_count + 1];
			GET_INSTRUCTION_ARG(dst, argc);
			utilities_ptr[_code_ptr[ip + instr_arg_count + 2]](dst, (const Variant **)instruction_args, argc);
			ip += instr_arg_count + 3;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_CALL_ZVSCRIPT_UTILITY) {
			LOAD_INSTRUCTION_ARGS
			const int argc = _code_ptr[ip + instr_arg_count + 1];
			GET_INSTRUCTION_ARG(dst, argc);
			Callable::CallError ce;
			zvs_utilities_ptr[_code_ptr[ip + instr_arg_count + 2]](dst, (const Variant **)instruction_args, argc, ce);
			CHECK_INSTANCE_ALIVE
			ip += instr_arg_count + 3;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_CALL_BUILTIN_TYPE_VALIDATED) {
			LOAD_INSTRUCTION_ARGS
			const int argc = _code_ptr[ip + instr_arg_count + 1];
			GET_INSTRUCTION_ARG(base, argc);
			GET_INSTRUCTION_ARG(dst, argc + 1);
			builtin_methods_ptr[_code_ptr[ip + instr_arg_count + 2]](base, (const Variant **)instruction_args, argc, dst);
			ip += instr_arg_count + 3;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_CALL_SELF_BASE) {
			LOAD_INSTRUCTION_ARGS
			const int argc = _code_ptr[ip + instr_arg_count + 1];
			const StringName &method = global_names_ptr[_code_ptr[ip + instr_arg_count + 2]];
			GET_INSTRUCTION_ARG(dst, argc);
			Callable::CallError ce;
			Variant ret;
			bool handled = false;
			const ZVScript *last = script;
			for (const ZVScript *s = script ? script->_base : nullptr; s; s = s->_base) {
				last = s;
				HashMap<StringName, ZVScriptFunction *>::ConstIterator E = s->member_functions.find(method);
				if (E) {
					ret = E->value->call(p_instance, (const Variant **)instruction_args, argc, ce);
					handled = true;
					break;
				}
			}
			if (!handled) {
				if (language && method == language->strings._init) {
					handled = true;
				} else if (last && last->native.is_valid() && p_instance) {
					MethodBind *mb = ClassDB::get_method(last->native->get_name(), method);
					if (mb) {
						ret = mb->call(p_instance->owner, (const Variant **)instruction_args, argc, ce);
					} else {
						ce.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
					}
				} else {
					ce.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
				}
			}
			CHECK_INSTANCE_ALIVE
			if (ce.error != Callable::CallError::CALL_OK) {
				err_text = _get_call_error("function '" + String(method) + "'", (const Variant **)instruction_args, argc, ret, ce);
				OPCODE_BREAK;
			}
			*dst = ret;
			ip += instr_arg_count + 3;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_CALL_METHOD_BIND_RET) {
			LOAD_INSTRUCTION_ARGS
			const int argc = _code_ptr[ip + instr_arg_count + 1];
			MethodBind *method = methods_ptr[_code_ptr[ip + instr_arg_count + 2]];
			GET_INSTRUCTION_ARG(base, argc);
			GET_INSTRUCTION_ARG(dst, argc + 1);
			Object *base_obj = base->get_validated_object();
			Callable::CallError ce;
			Variant ret;
			if (!base_obj) {
				err_text = "Trying to call a function on a previously freed instance.";
				OPCODE_BREAK;
			}
			ret = method->call(base_obj, (const Variant **)instruction_args, argc, ce);
			CHECK_INSTANCE_ALIVE
			*dst = ret;
			ip += instr_arg_count + 3;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_CALL_BUILTIN_STATIC) {
			LOAD_INSTRUCTION_ARGS
			const Variant::Type type = Variant::Type(_code_ptr[ip + instr_arg_count + 1]);
			const StringName &method = global_names_ptr[_code_ptr[ip + instr_arg_count + 2]];
			const int argc = _code_ptr[ip + instr_arg_count + 3];
			GET_INSTRUCTION_ARG(dst, argc);
			Callable::CallError ce;
			Variant ret;
			Variant::call_static(type, method, (const Variant **)instruction_args, argc, ret, ce);
			*dst = ret;
			ip += instr_arg_count + 4;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_CALL_NATIVE_STATIC) {
			LOAD_INSTRUCTION_ARGS
			MethodBind *method = methods_ptr[_code_ptr[ip + instr_arg_count + 1]];
			const int argc = _code_ptr[ip + instr_arg_count + 2];
			GET_INSTRUCTION_ARG(dst, argc);
			Callable::CallError ce;
			Variant ret = method->call(nullptr, (const Variant **)instruction_args, argc, ce);
			*dst = ret;
			if (ce.error != Callable::CallError::CALL_OK) {
				err_text = _get_call_error("static function '" + String(method->get_name()) + "' in type '" + String(method->get_instance_class()) + "'", (const Variant **)instruction_args, argc, ret, ce);
				OPCODE_BREAK;
			}
			ip += instr_arg_count + 3;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_CALL_NATIVE_STATIC_VALIDATED_RETURN) {
			LOAD_INSTRUCTION_ARGS
			const int argc = _code_ptr[ip + instr_arg_count + 1];
			MethodBind *method = methods_ptr[_code_ptr[ip + instr_arg_count + 2]];
			GET_INSTRUCTION_ARG(dst, argc);
			method->validated_call(nullptr, (const Variant **)instruction_args, dst);
			ip += instr_arg_count + 3;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_CALL_NATIVE_STATIC_VALIDATED_NO_RETURN) {
			LOAD_INSTRUCTION_ARGS
			const int argc = _code_ptr[ip + instr_arg_count + 1];
			MethodBind *method = methods_ptr[_code_ptr[ip + instr_arg_count + 2]];
			GET_INSTRUCTION_ARG(dst, argc);
			*dst = Variant();
			method->validated_call(nullptr, (const Variant **)instruction_args, nullptr);
			ip += instr_arg_count + 3;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_CALL_METHOD_BIND_VALIDATED_RETURN) {
			LOAD_INSTRUCTION_ARGS
			const int argc = _code_ptr[ip + instr_arg_count + 1];
			MethodBind *method = methods_ptr[_code_ptr[ip + instr_arg_count + 2]];
			GET_INSTRUCTION_ARG(base, argc);
			GET_INSTRUCTION_ARG(dst, argc + 1);
			Object *base_obj = base->get_validated_object();
			if (!base_obj) {
				err_text = "Trying to call a function on a previously freed instance.";
				OPCODE_BREAK;
			}
			method->validated_call(base_obj, (const Variant **)instruction_args, dst);
			CHECK_INSTANCE_ALIVE
			ip += instr_arg_count + 3;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_CALL_METHOD_BIND_VALIDATED_NO_RETURN) {
			LOAD_INSTRUCTION_ARGS
			const int argc = _code_ptr[ip + instr_arg_count + 1];
			MethodBind *method = methods_ptr[_code_ptr[ip + instr_arg_count + 2]];
			GET_INSTRUCTION_ARG(base, argc);
			GET_INSTRUCTION_ARG(dst, argc + 1);
			Object *base_obj = base->get_validated_object();
			if (!base_obj) {
				err_text = "Trying to call a function on a previously freed instance.";
				OPCODE_BREAK;
			}
			*dst = Variant();
			method->validated_call(base_obj, (const Variant **)instruction_args, nullptr);
			CHECK_INSTANCE_ALIVE
			ip += instr_arg_count + 3;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_AWAIT) {
			GET_VARIANT_PTR(argobj, 0);
			Variant result = *argobj;
			if (argobj->get_type() == Variant::OBJECT) {
				bool was_freed = false;
				Object *obj = argobj->get_validated_object_with_check(was_freed);
				if (was_freed) {
					err_text = "Trying to await on a freed object.";
					OPCODE_BREAK;
				}
				ZVScriptFunctionState *fs = Object::cast_to<ZVScriptFunctionState>(obj);
				if (fs) {
					result = Signal(fs, ZVS_SNAME("completed"));
				}
			}
			if (result.get_type() != Variant::SIGNAL) {
				// Nothing to wait for: the awaited value is the result at once.
				ip += 2;
				GET_VARIANT_PTR(target, 0);
				*target = result;
				ip += 2;
				goto await_done;
			}

			Ref<ZVScriptFunctionState> gdfs = memnew(ZVScriptFunctionState);
			gdfs->function = this;
			gdfs->state.stack.resize(sizeof(Variant) * stack_size + sizeof(Variant *) * instruction_args_size);
			Variant *saved = (Variant *)gdfs->state.stack.ptrw();
			for (int i = 0; i < FIXED_ADDRESSES_MAX; i++) {
				memnew_placement(&saved[i], Variant);
			}
			for (int i = FIXED_ADDRESSES_MAX; i < stack_size; i++) {
				memnew_placement(&saved[i], Variant(stack[i]));
			}
			gdfs->state.stack_size = stack_size;
			gdfs->state.ip = ip + 2;
			gdfs->state.line = line;
			gdfs->state.script = script;
			{
				MutexLock lock(language->mutex);
				if (script) {
					script->pending_func_states.add(&gdfs->scripts_list);
				}
				if (p_instance) {
					gdfs->state.instance = p_instance;
					p_instance->pending_func_states.add(&gdfs->instances_list);
				} else {
					gdfs->state.instance = nullptr;
				}
			}
			gdfs->state.defarg = defarg;
			if (p_state) {
				gdfs->state.completion_signal = p_state->completion_signal;
			} else {
				gdfs->state.completion_signal = Signal(gdfs.ptr(), ZVS_SNAME("completed"));
			}
			retvalue = gdfs;

			Signal sig = result;
			Error err = sig.connect(Callable(gdfs.ptr(), ZVS_SNAME("_signal_callback")).bind(retvalue), Object::CONNECT_ONE_SHOT);
			if (err != OK) {
				err_text = "Error connecting to signal: " + String(sig.get_name()) + " during await.";
				OPCODE_BREAK;
			}
			awaited = true;
			OPCODE_OUT;
		}
	await_done:
		DISPATCH_OPCODE;

		OPCODE(OPCODE_AWAIT_RESUME) {
			if (!p_state) {
				err_text = "Invalid Resume (bug?)";
				OPCODE_BREAK;
			}
			GET_VARIANT_PTR(result, 0);
			*result = p_state->result;
			ip += 2;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_CREATE_LAMBDA) {
			LOAD_INSTRUCTION_ARGS
			const int captures_count = _code_ptr[ip + instr_arg_count + 1];
			ZVScriptFunction *lambda = lambdas_ptr[_code_ptr[ip + instr_arg_count + 2]];
			Vector<Variant> captures;
			captures.resize(captures_count);
			for (int i = 0; i < captures_count; i++) {
				captures.edit[i] = *instruction_args[i];
			}
			GET_INSTRUCTION_ARG(dst, captures_count);
			Ref<ZVScript> lambda_script(p_instance ? p_instance->script.ptr() : script);
			*dst = Callable(memnew(ZVScriptLambdaCallable(lambda_script, lambda, captures)));
			ip += instr_arg_count + 3;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_CREATE_SELF_LAMBDA) {
			LOAD_INSTRUCTION_ARGS
			const int captures_count = _code_ptr[ip + instr_arg_count + 1];
			ZVScriptFunction *lambda = lambdas_ptr[_code_ptr[ip + instr_arg_count + 2]];
			Vector<Variant> captures;
			captures.resize(captures_count);
			for (int i = 0; i < captures_count; i++) {
				captures.edit[i] = *instruction_args[i];
			}
			GET_INSTRUCTION_ARG(dst, captures_count);
			if (!p_instance) {
				err_text = "Trying to create a self lambda without an instance.";
				OPCODE_BREAK;
			}
			if (p_instance->owner->is_ref_counted()) {
				*dst = Callable(memnew(ZVScriptLambdaSelfCallable(Ref<RefCounted>(Object::cast_to<RefCounted>(p_instance->owner)), lambda, captures)));
			} else {
				*dst = Callable(memnew(ZVScriptLambdaSelfCallable(p_instance->owner, lambda, captures)));
			}
			ip += instr_arg_count + 3;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_JUMP) {
			ip = _code_ptr[ip + 1];
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_JUMP_IF) {
			GET_VARIANT_PTR(test, 0);
			ip = test->booleanize() ? _code_ptr[ip + 2] : ip + 3;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_JUMP_IF_NOT) {
			GET_VARIANT_PTR(test, 0);
			ip = !test->booleanize() ? _code_ptr[ip + 2] : ip + 3;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_JUMP_TO_DEF_ARGUMENT) {
			ip = default_arg_ptr[defarg];
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_JUMP_IF_SHARED) {
			GET_VARIANT_PTR(val, 0);
			ip = val->is_shared() ? _code_ptr[ip + 2] : ip + 3;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_RETURN) {
			GET_VARIANT_PTR(r, 0);
			retvalue = *r;
			OPCODE_OUT;
		}

		OPCODE(OPCODE_RETURN_TYPED_BUILTIN) {
			GET_VARIANT_PTR(r, 0);
			const Variant::Type type = Variant::Type(_code_ptr[ip + 2]);
			if (r->get_type() == type) {
				retvalue = *r;
			} else if (Variant::can_convert_strict(r->get_type(), type)) {
				Callable::CallError ce;
				const Variant *arg = r;
				Variant::construct(type, retvalue, &arg, 1, ce);
			} else {
				Callable::CallError ce;
				Variant::construct(type, retvalue, nullptr, 0, ce);
				err_text = "Trying to return value of type \"" + Variant::get_type_name(r->get_type()) + "\" from a function whose return type is \"" + Variant::get_type_name(type) + "\".";
			}
			OPCODE_OUT;
		}

		OPCODE(OPCODE_RETURN_TYPED_ARRAY) {
			GET_VARIANT_PTR(r, 0);
			GET_VARIANT_PTR(script_type, 1);
			if (r->get_type() == Variant::ARRAY && array_typed_as(*VariantInternal::get_array(r), *script_type, _code_ptr[ip + 3], global_names_ptr[_code_ptr[ip + 4]])) {
				retvalue = *r;
			} else {
				err_text = "Trying to return an array of another typing from a function that returns a typed array.";
			}
			OPCODE_OUT;
		}

		OPCODE(OPCODE_RETURN_TYPED_DICTIONARY) {
			GET_VARIANT_PTR(r, 0);
			GET_VARIANT_PTR(key_script, 1);
			GET_VARIANT_PTR(value_script, 2);
			if (r->get_type() == Variant::DICTIONARY && dictionary_typed_as(*VariantInternal::get_dictionary(r), *key_script, *value_script, _code_ptr[ip + 4], global_names_ptr[_code_ptr[ip + 5]], _code_ptr[ip + 6], global_names_ptr[_code_ptr[ip + 7]])) {
				retvalue = *r;
			} else {
				err_text = "Trying to return a dictionary of another typing from a function that returns a typed dictionary.";
			}
			OPCODE_OUT;
		}

		OPCODE(OPCODE_RETURN_TYPED_NATIVE) {
			GET_VARIANT_PTR(r, 0);
			GET_VARIANT_PTR(type, 1);
			ZVScriptNativeClass *native = Object::cast_to<ZVScriptNativeClass>(type->operator Object *());
			if (r->get_type() == Variant::NIL) {
				retvalue = Variant();
			} else if (r->get_type() != Variant::OBJECT) {
				err_text = vformat("Trying to return value of type \"%s\" from a function whose return type is \"%s\".", Variant::get_type_name(r->get_type()), native ? String(native->get_name()) : String());
			} else {
				Object *object = r->get_validated_object();
				if (!object || !native || ClassDB::is_parent_class(object->get_class_name(), native->get_name())) {
					retvalue = *r;
				}
			}
			OPCODE_OUT;
		}

		OPCODE(OPCODE_RETURN_TYPED_SCRIPT) {
			GET_VARIANT_PTR(r, 0);
			GET_VARIANT_PTR(type, 1);
			Script *script_type = Object::cast_to<Script>(type->operator Object *());
			if (r->get_type() == Variant::NIL) {
				retvalue = Variant();
			} else if (r->get_type() == Variant::OBJECT) {
				Object *object = r->get_validated_object();
				if (!object || (script_type && script_chain_has(object, script_type))) {
					retvalue = *r;
				}
			}
			OPCODE_OUT;
		}

		OPCODE(OPCODE_ITERATE_BEGIN) {
			GET_VARIANT_PTR(counter, 0);
			GET_VARIANT_PTR(container, 1);
			*counter = Variant();
			bool valid;
			if (!container->iter_init(*counter, valid)) {
				ip = _code_ptr[ip + 4];
			} else {
				GET_VARIANT_PTR(iterator, 2);
				*iterator = container->iter_get(*counter, valid);
				ip += 5;
			}
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ITERATE_BEGIN_INT) {
			GET_VARIANT_PTR(counter, 0);
			GET_VARIANT_PTR(container, 1);
			const int64_t size = *VariantInternal::get_int(container);
			*counter = int64_t(0);
			if (size < 1) {
				ip = _code_ptr[ip + 4];
			} else {
				GET_VARIANT_PTR(iterator, 2);
				*iterator = int64_t(0);
				ip += 5;
			}
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ITERATE_BEGIN_FLOAT) {
			GET_VARIANT_PTR(counter, 0);
			GET_VARIANT_PTR(container, 1);
			const double size = *VariantInternal::get_float(container);
			*counter = 0.0;
			if (size <= 0.0) {
				ip = _code_ptr[ip + 4];
			} else {
				GET_VARIANT_PTR(iterator, 2);
				*iterator = 0.0;
				ip += 5;
			}
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ITERATE_BEGIN_VECTOR2) {
			GET_VARIANT_PTR(counter, 0);
			GET_VARIANT_PTR(container, 1);
			const Vector2 *bounds = VariantInternal::get_vector2(container);
			*counter = double(bounds->x);
			if (bounds->y <= bounds->x) {
				ip = _code_ptr[ip + 4];
			} else {
				GET_VARIANT_PTR(iterator, 2);
				*iterator = double(bounds->x);
				ip += 5;
			}
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ITERATE_BEGIN_VECTOR2I) {
			GET_VARIANT_PTR(counter, 0);
			GET_VARIANT_PTR(container, 1);
			const Vector2i *bounds = VariantInternal::get_vector2i(container);
			*counter = int64_t(bounds->x);
			if (bounds->x >= bounds->y) {
				ip = _code_ptr[ip + 4];
			} else {
				GET_VARIANT_PTR(iterator, 2);
				*iterator = int64_t(bounds->x);
				ip += 5;
			}
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ITERATE_BEGIN_VECTOR3) {
			GET_VARIANT_PTR(counter, 0);
			GET_VARIANT_PTR(container, 1);
			const Vector3 *bounds = VariantInternal::get_vector3(container);
			const double from = bounds->x, to = bounds->y, step = bounds->z;
			*counter = from;
			const bool empty = from == to || step == 0 || (from < to ? step < 0 : step > 0);
			if (empty) {
				ip = _code_ptr[ip + 4];
			} else {
				GET_VARIANT_PTR(iterator, 2);
				*iterator = from;
				ip += 5;
			}
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ITERATE_BEGIN_VECTOR3I) {
			GET_VARIANT_PTR(counter, 0);
			GET_VARIANT_PTR(container, 1);
			const Vector3i *bounds = VariantInternal::get_vector3i(container);
			const int64_t from = bounds->x, to = bounds->y, step = bounds->z;
			*counter = from;
			const bool empty = from == to || step == 0 || (from < to ? step < 0 : step > 0);
			if (empty) {
				ip = _code_ptr[ip + 4];
			} else {
				GET_VARIANT_PTR(iterator, 2);
				*iterator = from;
				ip += 5;
			}
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ITERATE_BEGIN_STRING) {
			GET_VARIANT_PTR(counter, 0);
			GET_VARIANT_PTR(container, 1);
			const String *str = VariantInternal::get_string(container);
			*counter = int64_t(0);
			if (str->is_empty()) {
				ip = _code_ptr[ip + 4];
			} else {
				GET_VARIANT_PTR(iterator, 2);
				*iterator = str->substr(0, 1);
				ip += 5;
			}
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ITERATE_BEGIN_DICTIONARY) {
			GET_VARIANT_PTR(counter, 0);
			GET_VARIANT_PTR(container, 1);
			const Dictionary *dict = VariantInternal::get_dictionary(container);
			const Variant *first = dict->next(nullptr);
			if (!first) {
				*counter = Variant();
				ip = _code_ptr[ip + 4];
			} else {
				const Variant key = *first;
				*counter = key;
				GET_VARIANT_PTR(iterator, 2);
				*iterator = key;
				ip += 5;
			}
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ITERATE_BEGIN_ARRAY) {
			GET_VARIANT_PTR(counter, 0);
			GET_VARIANT_PTR(container, 1);
			const Array *array = VariantInternal::get_array(container);
			*counter = int64_t(0);
			if (array->is_empty()) {
				ip = _code_ptr[ip + 4];
			} else {
				GET_VARIANT_PTR(iterator, 2);
				*iterator = array->get(0);
				ip += 5;
			}
		}
		DISPATCH_OPCODE;

#define OPCODE_ITERATE_BEGIN_PACKED_ARRAY(m_var_type, m_elem_type, m_get_func, m_var_ret_type, m_ret_type, m_ret_get_func) \
	OPCODE(OPCODE_ITERATE_BEGIN_PACKED_##m_var_type##_ARRAY) {                                                          \
		GET_VARIANT_PTR(counter, 0);                                                                                     \
		GET_VARIANT_PTR(container, 1);                                                                                   \
		const Vector<m_elem_type> *array = VariantInternal::m_get_func(container);                                      \
		*counter = int64_t(0);                                                                                           \
		if (array->is_empty()) {                                                                                         \
			ip = _code_ptr[ip + 4];                                                                                      \
		} else {                                                                                                         \
			GET_VARIANT_PTR(iterator, 2);                                                                                \
			*iterator = m_ret_type(array->get(0));                                                                       \
			ip += 5;                                                                                                     \
		}                                                                                                                \
	}                                                                                \
	DISPATCH_OPCODE;
		OPCODE_ITERATE_BEGIN_PACKED_ARRAY(BYTE, uint8_t, get_byte_array, INT, int64_t, get_int);
		OPCODE_ITERATE_BEGIN_PACKED_ARRAY(INT32, int32_t, get_int32_array, INT, int64_t, get_int);
		OPCODE_ITERATE_BEGIN_PACKED_ARRAY(INT64, int64_t, get_int64_array, INT, int64_t, get_int);
		OPCODE_ITERATE_BEGIN_PACKED_ARRAY(FLOAT32, float, get_float32_array, FLOAT, double, get_float);
		OPCODE_ITERATE_BEGIN_PACKED_ARRAY(FLOAT64, double, get_float64_array, FLOAT, double, get_float);
		OPCODE_ITERATE_BEGIN_PACKED_ARRAY(STRING, String, get_string_array, STRING, String, get_string);
		OPCODE_ITERATE_BEGIN_PACKED_ARRAY(VECTOR2, Vector2, get_vector2_array, VECTOR2, Vector2, get_vector2);
		OPCODE_ITERATE_BEGIN_PACKED_ARRAY(VECTOR3, Vector3, get_vector3_array, VECTOR3, Vector3, get_vector3);
		OPCODE_ITERATE_BEGIN_PACKED_ARRAY(COLOR, Color, get_color_array, COLOR, Color, get_color);
		OPCODE_ITERATE_BEGIN_PACKED_ARRAY(VECTOR4, Vector4, get_vector4_array, VECTOR4, Vector4, get_vector4);

		OPCODE(OPCODE_ITERATE_BEGIN_OBJECT) {
			GET_VARIANT_PTR(counter, 0);
			GET_VARIANT_PTR(container, 1);
			GET_VARIANT_PTR(iterator, 2);
			Object *obj = container->get_validated_object();
			if (!obj) {
				err_text = "Trying to iterate on a previously freed object.";
				OPCODE_BREAK;
			}
			*counter = Variant();
			const bool has_next = object_iteration_step(obj, ZVS_SNAME("_iter_init"), counter, iterator);
			CHECK_INSTANCE_ALIVE
			ip = has_next ? ip + 5 : _code_ptr[ip + 4];
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ITERATE_BEGIN_RANGE) {
			GET_VARIANT_PTR(counter, 0);
			GET_VARIANT_PTR(from_ptr, 1);
			GET_VARIANT_PTR(to_ptr, 2);
			GET_VARIANT_PTR(step_ptr, 3);
			const int64_t from = *VariantInternal::get_int(from_ptr);
			const int64_t to = *VariantInternal::get_int(to_ptr);
			const int64_t step = *VariantInternal::get_int(step_ptr);
			*counter = from;
			const bool empty = from == to || step == 0 || (from < to ? step < 0 : step > 0);
			if (empty) {
				ip = _code_ptr[ip + 6];
			} else {
				GET_VARIANT_PTR(iterator, 4);
				*iterator = from;
				ip += 7;
			}
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ITERATE) {
			GET_VARIANT_PTR(counter, 0);
			GET_VARIANT_PTR(container, 1);
			bool valid;
			if (!container->iter_next(*counter, valid)) {
				ip = _code_ptr[ip + 4];
			} else {
				GET_VARIANT_PTR(iterator, 2);
				*iterator = container->iter_get(*counter, valid);
				ip += 5;
			}
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ITERATE_INT) {
			GET_VARIANT_PTR(counter, 0);
			GET_VARIANT_PTR(container, 1);
			int64_t *count = VariantInternal::get_int(counter);
			(*count)++;
			if (*count >= *VariantInternal::get_int(container)) {
				ip = _code_ptr[ip + 4];
			} else {
				GET_VARIANT_PTR(iterator, 2);
				WRITE_ITERATOR(iterator, INT, get_int, *count);
				ip += 5;
			}
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ITERATE_FLOAT) {
			GET_VARIANT_PTR(counter, 0);
			GET_VARIANT_PTR(container, 1);
			double *count = VariantInternal::get_float(counter);
			*count += 1.0;
			if (*count >= *VariantInternal::get_float(container)) {
				ip = _code_ptr[ip + 4];
			} else {
				GET_VARIANT_PTR(iterator, 2);
				WRITE_ITERATOR(iterator, FLOAT, get_float, *count);
				ip += 5;
			}
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ITERATE_VECTOR2) {
			GET_VARIANT_PTR(counter, 0);
			GET_VARIANT_PTR(container, 1);
			double *count = VariantInternal::get_float(counter);
			*count += 1.0;
			if (*count >= VariantInternal::get_vector2(container)->y) {
				ip = _code_ptr[ip + 4];
			} else {
				GET_VARIANT_PTR(iterator, 2);
				WRITE_ITERATOR(iterator, FLOAT, get_float, *count);
				ip += 5;
			}
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ITERATE_VECTOR2I) {
			GET_VARIANT_PTR(counter, 0);
			GET_VARIANT_PTR(container, 1);
			int64_t *count = VariantInternal::get_int(counter);
			(*count)++;
			if (*count >= VariantInternal::get_vector2i(container)->y) {
				ip = _code_ptr[ip + 4];
			} else {
				GET_VARIANT_PTR(iterator, 2);
				WRITE_ITERATOR(iterator, INT, get_int, *count);
				ip += 5;
			}
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ITERATE_VECTOR3) {
			GET_VARIANT_PTR(counter, 0);
			GET_VARIANT_PTR(container, 1);
			const Vector3 *bounds = VariantInternal::get_vector3(container);
			double *count = VariantInternal::get_float(counter);
			const double to = bounds->y, step = bounds->z;
			*count += step;
			if ((step < 0 && *count <= to) || (step > 0 && *count >= to)) {
				ip = _code_ptr[ip + 4];
			} else {
				GET_VARIANT_PTR(iterator, 2);
				WRITE_ITERATOR(iterator, FLOAT, get_float, *count);
				ip += 5;
			}
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ITERATE_VECTOR3I) {
			GET_VARIANT_PTR(counter, 0);
			GET_VARIANT_PTR(container, 1);
			const Vector3i *bounds = VariantInternal::get_vector3i(container);
			int64_t *count = VariantInternal::get_int(counter);
			const int64_t to = bounds->y, step = bounds->z;
			*count += step;
			if ((step < 0 && *count <= to) || (step > 0 && *count >= to)) {
				ip = _code_ptr[ip + 4];
			} else {
				GET_VARIANT_PTR(iterator, 2);
				WRITE_ITERATOR(iterator, INT, get_int, *count);
				ip += 5;
			}
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ITERATE_STRING) {
			GET_VARIANT_PTR(counter, 0);
			GET_VARIANT_PTR(container, 1);
			const String *str = VariantInternal::get_string(container);
			int64_t *idx = VariantInternal::get_int(counter);
			(*idx)++;
			if (*idx >= str->length()) {
				ip = _code_ptr[ip + 4];
			} else {
				GET_VARIANT_PTR(iterator, 2);
				WRITE_ITERATOR(iterator, STRING, get_string, str->substr(*idx, 1));
				ip += 5;
			}
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ITERATE_DICTIONARY) {
			GET_VARIANT_PTR(counter, 0);
			GET_VARIANT_PTR(container, 1);
			const Dictionary *dict = VariantInternal::get_dictionary(container);
			const Variant *next = dict->next(counter);
			if (!next) {
				ip = _code_ptr[ip + 4];
			} else {
				const Variant key = *next;
				*counter = key;
				GET_VARIANT_PTR(iterator, 2);
				*iterator = key;
				ip += 5;
			}
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ITERATE_ARRAY) {
			GET_VARIANT_PTR(counter, 0);
			GET_VARIANT_PTR(container, 1);
			const Array *array = VariantInternal::get_array(container);
			int64_t *idx = VariantInternal::get_int(counter);
			(*idx)++;
			if (*idx >= array->size()) {
				ip = _code_ptr[ip + 4];
			} else {
				GET_VARIANT_PTR(iterator, 2);
				*iterator = array->get(*idx);
				ip += 5;
			}
		}
		DISPATCH_OPCODE;

#define OPCODE_ITERATE_PACKED_ARRAY(m_var_type, m_elem_type, m_get_func, m_ret_type, m_ret_get_func) \
	OPCODE(OPCODE_ITERATE_PACKED_##m_var_type##_ARRAY) {                                 \
		GET_VARIANT_PTR(counter, 0);                                                     \
		GET_VARIANT_PTR(container, 1);                                                   \
		const Vector<m_elem_type> *array = VariantInternal::m_get_func(container);      \
		int64_t *idx = VariantInternal::get_int(counter);                                \
		(*idx)++;                                                                        \
		if (*idx >= array->size()) {                                                     \
			ip = _code_ptr[ip + 4];                                                      \
		} else {                                                                         \
			GET_VARIANT_PTR(iterator, 2);                                                \
			WRITE_ITERATOR(iterator, m_ret_type, m_ret_get_func, array->get(*idx));      \
			ip += 5;                                                                     \
		}                                                                                \
	}                                                                                \
	DISPATCH_OPCODE;
		OPCODE_ITERATE_PACKED_ARRAY(BYTE, uint8_t, get_byte_array, INT, get_int);
		OPCODE_ITERATE_PACKED_ARRAY(INT32, int32_t, get_int32_array, INT, get_int);
		OPCODE_ITERATE_PACKED_ARRAY(INT64, int64_t, get_int64_array, INT, get_int);
		OPCODE_ITERATE_PACKED_ARRAY(FLOAT32, float, get_float32_array, FLOAT, get_float);
		OPCODE_ITERATE_PACKED_ARRAY(FLOAT64, double, get_float64_array, FLOAT, get_float);
		OPCODE_ITERATE_PACKED_ARRAY(STRING, String, get_string_array, STRING, get_string);
		OPCODE_ITERATE_PACKED_ARRAY(VECTOR2, Vector2, get_vector2_array, VECTOR2, get_vector2);
		OPCODE_ITERATE_PACKED_ARRAY(VECTOR3, Vector3, get_vector3_array, VECTOR3, get_vector3);
		OPCODE_ITERATE_PACKED_ARRAY(COLOR, Color, get_color_array, COLOR, get_color);
		OPCODE_ITERATE_PACKED_ARRAY(VECTOR4, Vector4, get_vector4_array, VECTOR4, get_vector4);

		OPCODE(OPCODE_ITERATE_OBJECT) {
			GET_VARIANT_PTR(counter, 0);
			GET_VARIANT_PTR(container, 1);
			GET_VARIANT_PTR(iterator, 2);
			Object *obj = container->get_validated_object();
			if (!obj) {
				err_text = "Trying to iterate on a previously freed object.";
				OPCODE_BREAK;
			}
			const bool has_next = object_iteration_step(obj, ZVS_SNAME("_iter_next"), counter, iterator);
			CHECK_INSTANCE_ALIVE
			ip = has_next ? ip + 5 : _code_ptr[ip + 4];
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ITERATE_RANGE) {
			GET_VARIANT_PTR(counter, 0);
			GET_VARIANT_PTR(to_ptr, 1);
			GET_VARIANT_PTR(step_ptr, 2);
			int64_t *count = VariantInternal::get_int(counter);
			const int64_t to = *VariantInternal::get_int(to_ptr);
			const int64_t step = *VariantInternal::get_int(step_ptr);
			*count += step;
			if ((step < 0 && *count <= to) || (step > 0 && *count >= to)) {
				ip = _code_ptr[ip + 5];
			} else {
				GET_VARIANT_PTR(iterator, 3);
				WRITE_ITERATOR(iterator, INT, get_int, *count);
				ip += 6;
			}
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_STORE_GLOBAL) {
			GET_VARIANT_PTR(dst, 0);
			*dst = language->get_global_array()[_code_ptr[ip + 2]];
			ip += 3;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_STORE_NAMED_GLOBAL) {
			GET_VARIANT_PTR(dst, 0);
			const StringName &name_global = global_names_ptr[_code_ptr[ip + 2]];
			HashMap<StringName, Variant>::ConstIterator E = language->get_named_globals_map().find(name_global);
			*dst = E ? E->value : Variant();
			ip += 3;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_TYPE_ADJUST) {
			GET_VARIANT_PTR(arg, 0);
			type_adjust(arg, Variant::Type(_code_ptr[ip] - OPCODE_TYPE_ADJUST_BOOL + Variant::BOOL));
			ip += 2;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_ASSERT) {
			ip += 3;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_BREAKPOINT) {
			ip += 1;
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_LINE) {
			line = _code_ptr[ip + 1];
			ip += 2;
			if (EngineDebugger::is_active()) {
				ScriptDebugger *script_debugger = EngineDebugger::get_script_debugger();
				bool do_break = false;
				if (script_debugger->get_lines_left() > 0) {
					if (script_debugger->get_depth() <= 0) {
						script_debugger->set_lines_left(script_debugger->get_lines_left() - 1);
					}
					if (script_debugger->get_lines_left() <= 0) {
						do_break = true;
					}
				}
				if (script_debugger->is_breakpoint(line, source)) {
					do_break = true;
				}
				if (do_break) {
					language->debug_break("Breakpoint", true);
				}
				EngineDebugger::get_singleton()->line_poll();
			}
		}
		DISPATCH_OPCODE;

		OPCODE(OPCODE_END) {
			OPCODE_OUT;
		}
	}

stop_function:
exit_function:
	// A stop or a refused typed value keeps its text for the debugger of this thread;
	// nothing is reported.
	if (unlikely(!err_text.is_empty())) {
		ZVScriptLanguage::_debug_error = err_text;
	}
	if (!p_state || awaited) {
		if (level_pushed) {
			language->exit_function();
		}
		for (int i = FIXED_ADDRESSES_MAX; i < stack_size; i++) {
			stack[i].~Variant();
		}
	}
	for (int i = 0; i < FIXED_ADDRESSES_MAX; i++) {
		stack[i].~Variant();
	}
	call_depth--;

	if (p_state && !awaited) {
		// A resumed call that finished: its first awaiter gets the final result.
		Signal completion = p_state->completion_signal;
		const Variant *args[] = { &retvalue };
		completion.emit(args, 1);
		if (level_pushed) {
			language->exit_function();
		}
	}

	return retvalue;

#undef GET_VARIANT_PTR
#undef GET_INSTRUCTION_ARG
#undef LOAD_INSTRUCTION_ARGS
#undef WRITE_ITERATOR
#undef CHECK_INSTANCE_ALIVE
#undef OPCODE
#undef DISPATCH_OPCODE
#undef OPCODE_SWITCH
#undef OPCODE_BREAK
#undef OPCODE_OUT
}
