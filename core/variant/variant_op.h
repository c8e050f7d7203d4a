#pragma once

// Every operator applied to values goes through three flat tables indexed by
// (operator, left type, right type). Each registered cell has a result type and three
// evaluators of the same operation: one on Variant values that reports failure, a
// validated one for callers that already know both operand types, and one on raw values.

#include "core/variant/variant.h"

class VariantOperators {
public:
	// The numbering is part of the engine's interfaces: never reorder.
	enum Operator : int32_t {
		OP_EQUAL,
		OP_NOT_EQUAL,
		OP_LESS,
		OP_LESS_EQUAL,
		OP_GREATER,
		OP_GREATER_EQUAL,
		OP_ADD,
		OP_SUBTRACT,
		OP_MULTIPLY,
		OP_DIVIDE,
		OP_NEGATE,
		OP_POSITIVE,
		OP_MODULE,
		OP_POWER,
		OP_SHIFT_LEFT,
		OP_SHIFT_RIGHT,
		OP_BIT_AND,
		OP_BIT_OR,
		OP_BIT_XOR,
		OP_BIT_NEGATE,
		OP_AND,
		OP_OR,
		OP_XOR,
		OP_NOT,
		OP_IN,
		OP_MAX
	};

	// Called only with operands of exactly the cell's types. Failures it knows (division by
	// zero, formatting errors, a missing object for 'in') leave a String message in the
	// result and clear the flag.
	typedef void (*VariantOperatorEvaluator)(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid);
	// The result already holds a value of the cell's result type and is written in place.
	typedef void (*ValidatedOperatorEvaluator)(const Variant *p_left, const Variant *p_right, Variant *r_ret);
	// Raw values: bool as one byte, INT as int64_t, FLOAT as double, objects as Object **,
	// everything else as the value object itself. The result holds a constructed value.
	typedef void (*PtrOperatorEvaluator)(const void *p_left, const void *p_right, void *r_ret);

	static constexpr int CELL_COUNT = int(OP_MAX) * int(Variant::VARIANT_MAX) * int(Variant::VARIANT_MAX);

	// Fills the tables; start-up only, single-threaded, before any lookup.
	static void register_operator_tables();
	static void unregister_operator_tables();

	static void evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b, Variant &r_ret, bool &r_valid);

	static Variant::Type get_operator_return_type(Operator p_operator, Variant::Type p_type_a, Variant::Type p_type_b);
	static ValidatedOperatorEvaluator get_validated_operator_evaluator(Operator p_operator, Variant::Type p_type_a, Variant::Type p_type_b);
	static PtrOperatorEvaluator get_ptr_operator_evaluator(Operator p_operator, Variant::Type p_type_a, Variant::Type p_type_b);
	static String get_operator_name(Operator p_op);

	// Whether p_receiver contains p_value ('value in receiver').
	static bool in(const Variant &p_receiver, const Variant &p_value, bool *r_valid = nullptr);
	// The truth value of a value.
	static bool booleanize(const Variant &p_value);
};
