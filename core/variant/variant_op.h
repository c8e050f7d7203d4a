#pragma once

// Every operator applied to values goes through three flat tables indexed by
// (operator, left type, right type). Each registered cell has a result type and three
// evaluators of the same operation: one on Variant values that reports failure, a
// validated one for callers that already know both operand types, and one on raw values.

#include "core/variant/variant.h"

// Number of cells of each table: (operator, left type, right type). The operator API itself
// (Variant::Operator, evaluate, the lookups, in, booleanize) is declared on Variant.
static constexpr int VARIANT_OPERATOR_CELL_COUNT = int(Variant::OP_MAX) * int(Variant::VARIANT_MAX) * int(Variant::VARIANT_MAX);
