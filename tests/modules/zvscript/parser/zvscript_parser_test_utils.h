#pragma once

// Helpers of the parser tests: errors as text, and expression trees as S-expressions.

#include "modules/zvscript/zvscript_parser.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace zvscript_test {

using P = ZVScriptParser;

inline std::string str(const String &p_string) {
	return p_string.utf8().get_data();
}

// Every error as "line:column message", one a line.
inline std::string error_text(const P &p_parser) {
	std::string out;
	for (const P::ParserError &error : p_parser.get_errors()) {
		out += std::to_string(error.line) + ":" + std::to_string(error.column) + " " + str(error.message) + "\n";
	}
	return out;
}

// Parses and checks that the parser itself stayed consistent (no "Parser bug" report).
inline Error parse_checked(P &r_parser, const String &p_source, const String &p_path = "res://test.zv") {
	ErrorCapture capture;
	const Error err = r_parser.parse(p_source, p_path);
	EXPECT_FALSE(capture.has("Parser bug")) << str(p_source);
	EXPECT_FALSE(capture.has("parser bug")) << str(p_source);
	return err;
}

inline std::string errors_of(const String &p_source) {
	P parser;
	parse_checked(parser, p_source);
	return error_text(parser);
}

inline std::string type_text(const P::TypeNode *p_type) {
	if (p_type == nullptr) {
		return "<none>";
	}
	if (p_type->type_chain.is_empty()) {
		return "void";
	}
	std::string out;
	for (int i = 0; i < p_type->type_chain.size(); i++) {
		out += (i > 0 ? "." : "") + str(p_type->type_chain[i]->name);
	}
	if (!p_type->container_types.is_empty()) {
		out += "[";
		for (int i = 0; i < p_type->container_types.size(); i++) {
			out += (i > 0 ? ", " : "") + type_text(p_type->container_types[i]);
		}
		out += "]";
	}
	return out;
}

inline std::string expr(const P::Node *p_node) {
	if (p_node == nullptr) {
		return "<none>";
	}
	static const char *binary_ops[] = { "+", "-", "*", "/", "%", "**", "<<", ">>", "&", "|", "^", "and", "or", "in", "==", "!=", "<", "<=", ">", ">=" };
	static const char *unary_ops[] = { "+", "-", "~", "not" };
	static const char *assign_ops[] = { "=", "+=", "-=", "*=", "/=", "%=", "**=", "<<=", ">>=", "&=", "|=", "^=" };
	switch (p_node->type) {
		case P::Node::IDENTIFIER:
			return str(static_cast<const P::IdentifierNode *>(p_node)->name);
		case P::Node::LITERAL: {
			const Variant &value = static_cast<const P::LiteralNode *>(p_node)->value;
			if (value.get_type() == Variant::STRING) {
				return "\"" + str(value) + "\"";
			}
			return str(value.operator String());
		}
		case P::Node::SELF:
			return "self";
		case P::Node::BINARY_OPERATOR: {
			const P::BinaryOpNode *op = static_cast<const P::BinaryOpNode *>(p_node);
			return std::string("(") + binary_ops[op->operation] + " " + expr(op->left_operand) + " " + expr(op->right_operand) + ")";
		}
		case P::Node::UNARY_OPERATOR: {
			const P::UnaryOpNode *op = static_cast<const P::UnaryOpNode *>(p_node);
			return std::string("(") + unary_ops[op->operation] + " " + expr(op->operand) + ")";
		}
		case P::Node::ASSIGNMENT: {
			const P::AssignmentNode *op = static_cast<const P::AssignmentNode *>(p_node);
			return std::string("(") + assign_ops[op->operation] + " " + expr(op->assignee) + " " + expr(op->assigned_value) + ")";
		}
		case P::Node::TERNARY_OPERATOR: {
			const P::TernaryOpNode *op = static_cast<const P::TernaryOpNode *>(p_node);
			return "(if " + expr(op->condition) + " " + expr(op->true_expr) + " " + expr(op->false_expr) + ")";
		}
		case P::Node::CAST: {
			const P::CastNode *cast = static_cast<const P::CastNode *>(p_node);
			return "(as " + expr(cast->operand) + " " + type_text(cast->cast_type) + ")";
		}
		case P::Node::TYPE_TEST: {
			const P::TypeTestNode *test = static_cast<const P::TypeTestNode *>(p_node);
			return "(is " + expr(test->operand) + " " + type_text(test->test_type) + ")";
		}
		case P::Node::SUBSCRIPT: {
			const P::SubscriptNode *subscript = static_cast<const P::SubscriptNode *>(p_node);
			if (subscript->is_attribute) {
				return "(. " + expr(subscript->base) + " " + expr(subscript->attribute) + ")";
			}
			return "([] " + expr(subscript->base) + " " + expr(subscript->index) + ")";
		}
		case P::Node::CALL: {
			const P::CallNode *call = static_cast<const P::CallNode *>(p_node);
			std::string out = std::string("(call") + (call->is_super ? " super" : "") + " " + str(call->function_name);
			for (const P::ExpressionNode *argument : call->arguments) {
				out += " " + expr(argument);
			}
			return out + ")";
		}
		case P::Node::ARRAY: {
			const P::ArrayNode *array = static_cast<const P::ArrayNode *>(p_node);
			std::string out = "[";
			for (int i = 0; i < array->elements.size(); i++) {
				out += (i > 0 ? " " : "") + expr(array->elements[i]);
			}
			return out + "]";
		}
		case P::Node::DICTIONARY: {
			const P::DictionaryNode *dictionary = static_cast<const P::DictionaryNode *>(p_node);
			std::string out = dictionary->style == P::DictionaryNode::LUA_TABLE ? "{=" : "{:";
			for (const P::DictionaryNode::Pair &pair : dictionary->elements) {
				out += " " + expr(pair.key) + "=>" + expr(pair.value);
			}
			return out + "}";
		}
		case P::Node::GET_NODE: {
			const P::GetNodeNode *get_node = static_cast<const P::GetNodeNode *>(p_node);
			return std::string(get_node->use_dollar ? "$" : "%") + "<" + str(get_node->full_path) + ">";
		}
		case P::Node::AWAIT:
			return "(await " + expr(static_cast<const P::AwaitNode *>(p_node)->to_await) + ")";
		case P::Node::PRELOAD:
			return "(preload " + expr(static_cast<const P::PreloadNode *>(p_node)->path) + ")";
		case P::Node::LAMBDA: {
			const P::LambdaNode *lambda = static_cast<const P::LambdaNode *>(p_node);
			return "(lambda " + std::to_string(lambda->function->parameters.size()) + " " + std::to_string(lambda->function->body->statements.size()) + ")";
		}
		default:
			return "<node " + std::to_string(p_node->type) + ">";
	}
}

// The statements of the first function of a script.
inline const Vector<P::Node *> &body_of(const P &p_parser) {
	static Vector<P::Node *> empty;
	for (const P::ClassNode::Member &member : p_parser.get_tree()->members) {
		if (member.type == P::ClassNode::Member::FUNCTION) {
			return member.function->body->statements;
		}
	}
	return empty;
}

} // namespace zvscript_test
