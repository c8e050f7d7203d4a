// Annotations: the registry, parsing one annotation, and what each one does to its target.

#include "zvscript_parser.h"

#include "core/error/error_macros.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/variant/dictionary.h"

static Vector<Variant> defaults(std::initializer_list<Variant> p_values) {
	Vector<Variant> values;
	for (const Variant &value : p_values) {
		values.push_back(value);
	}
	return values;
}

void ZVScriptParser::_register_annotations() {
	// Script annotations.
	register_annotation(MethodInfo("@tool"), SCRIPT, &ZVScriptParser::tool_annotation);
	register_annotation(MethodInfo("@icon", PropertyInfo(Variant::STRING, "icon_path")), SCRIPT, &ZVScriptParser::icon_annotation);
	register_annotation(MethodInfo("@static_unload"), SCRIPT, &ZVScriptParser::static_unload_annotation);
	register_annotation(MethodInfo("@abstract"), SCRIPT | CLASS | FUNCTION, &ZVScriptParser::abstract_annotation);
	// Onready annotation.
	register_annotation(MethodInfo("@onready"), VARIABLE, &ZVScriptParser::onready_annotation);
	// Export annotations.
	register_annotation(MethodInfo("@export"), VARIABLE, &ZVScriptParser::export_annotations<PROPERTY_HINT_NONE, Variant::NIL>);
	register_annotation(MethodInfo("@export_enum", PropertyInfo(Variant::STRING, "names")), VARIABLE, &ZVScriptParser::export_annotations<PROPERTY_HINT_ENUM, Variant::NIL>, Vector<Variant>(), true);
	register_annotation(MethodInfo("@export_file", PropertyInfo(Variant::STRING, "filter")), VARIABLE, &ZVScriptParser::export_annotations<PROPERTY_HINT_FILE, Variant::STRING>, defaults({ "" }), true);
	register_annotation(MethodInfo("@export_file_path", PropertyInfo(Variant::STRING, "filter")), VARIABLE, &ZVScriptParser::export_annotations<PROPERTY_HINT_FILE_PATH, Variant::STRING>, defaults({ "" }), true);
	register_annotation(MethodInfo("@export_dir"), VARIABLE, &ZVScriptParser::export_annotations<PROPERTY_HINT_DIR, Variant::STRING>);
	register_annotation(MethodInfo("@export_global_file", PropertyInfo(Variant::STRING, "filter")), VARIABLE, &ZVScriptParser::export_annotations<PROPERTY_HINT_GLOBAL_FILE, Variant::STRING>, defaults({ "" }), true);
	register_annotation(MethodInfo("@export_global_dir"), VARIABLE, &ZVScriptParser::export_annotations<PROPERTY_HINT_GLOBAL_DIR, Variant::STRING>);
	register_annotation(MethodInfo("@export_multiline"), VARIABLE, &ZVScriptParser::export_annotations<PROPERTY_HINT_MULTILINE_TEXT, Variant::STRING>);
	register_annotation(MethodInfo("@export_placeholder", PropertyInfo(Variant::STRING, "placeholder")), VARIABLE, &ZVScriptParser::export_annotations<PROPERTY_HINT_PLACEHOLDER_TEXT, Variant::STRING>);
	register_annotation(MethodInfo("@export_range", PropertyInfo(Variant::FLOAT, "min"), PropertyInfo(Variant::FLOAT, "max"), PropertyInfo(Variant::FLOAT, "step"), PropertyInfo(Variant::STRING, "extra_hints")), VARIABLE, &ZVScriptParser::export_annotations<PROPERTY_HINT_RANGE, Variant::FLOAT>, defaults({ 1.0, "" }), true);
	register_annotation(MethodInfo("@export_exp_easing", PropertyInfo(Variant::STRING, "hints")), VARIABLE, &ZVScriptParser::export_annotations<PROPERTY_HINT_EXP_EASING, Variant::FLOAT>, defaults({ "" }), true);
	register_annotation(MethodInfo("@export_color_no_alpha"), VARIABLE, &ZVScriptParser::export_annotations<PROPERTY_HINT_COLOR_NO_ALPHA, Variant::COLOR>);
	register_annotation(MethodInfo("@export_node_path", PropertyInfo(Variant::STRING, "type")), VARIABLE, &ZVScriptParser::export_annotations<PROPERTY_HINT_NODE_PATH_VALID_TYPES, Variant::NODE_PATH>, defaults({ "" }), true);
	register_annotation(MethodInfo("@export_flags", PropertyInfo(Variant::STRING, "names")), VARIABLE, &ZVScriptParser::export_annotations<PROPERTY_HINT_FLAGS, Variant::INT>, Vector<Variant>(), true);
	register_annotation(MethodInfo("@export_flags_2d_render"), VARIABLE, &ZVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_2D_RENDER, Variant::INT>);
	register_annotation(MethodInfo("@export_flags_2d_physics"), VARIABLE, &ZVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_2D_PHYSICS, Variant::INT>);
	register_annotation(MethodInfo("@export_flags_2d_navigation"), VARIABLE, &ZVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_2D_NAVIGATION, Variant::INT>);
	register_annotation(MethodInfo("@export_flags_3d_render"), VARIABLE, &ZVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_3D_RENDER, Variant::INT>);
	register_annotation(MethodInfo("@export_flags_3d_physics"), VARIABLE, &ZVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_3D_PHYSICS, Variant::INT>);
	register_annotation(MethodInfo("@export_flags_3d_navigation"), VARIABLE, &ZVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_3D_NAVIGATION, Variant::INT>);
	register_annotation(MethodInfo("@export_flags_avoidance"), VARIABLE, &ZVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_AVOIDANCE, Variant::INT>);
	register_annotation(MethodInfo("@export_storage"), VARIABLE, &ZVScriptParser::export_storage_annotation);
	register_annotation(MethodInfo("@export_custom",
								PropertyInfo(Variant::INT, "hint", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_CLASS_IS_ENUM, "PropertyHint"),
								PropertyInfo(Variant::STRING, "hint_string"),
								PropertyInfo(Variant::INT, "usage", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_CLASS_IS_BITFIELD, "PropertyUsageFlags")),
			VARIABLE, &ZVScriptParser::export_custom_annotation, defaults({ PROPERTY_USAGE_DEFAULT }));
	register_annotation(MethodInfo("@export_tool_button", PropertyInfo(Variant::STRING, "text"), PropertyInfo(Variant::STRING, "icon")), VARIABLE, &ZVScriptParser::export_tool_button_annotation, defaults({ "" }));
	// Export grouping annotations.
	register_annotation(MethodInfo("@export_category", PropertyInfo(Variant::STRING, "name")), STANDALONE, &ZVScriptParser::export_group_annotations<PROPERTY_USAGE_CATEGORY>);
	register_annotation(MethodInfo("@export_group", PropertyInfo(Variant::STRING, "name"), PropertyInfo(Variant::STRING, "prefix")), STANDALONE, &ZVScriptParser::export_group_annotations<PROPERTY_USAGE_GROUP>, defaults({ "" }));
	register_annotation(MethodInfo("@export_subgroup", PropertyInfo(Variant::STRING, "name"), PropertyInfo(Variant::STRING, "prefix")), STANDALONE, &ZVScriptParser::export_group_annotations<PROPERTY_USAGE_SUBGROUP>, defaults({ "" }));
	// Warning annotations.
	register_annotation(MethodInfo("@warning_ignore", PropertyInfo(Variant::STRING, "warning")), CLASS_LEVEL | STATEMENT, &ZVScriptParser::warning_ignore_annotation, Vector<Variant>(), true);
	register_annotation(MethodInfo("@warning_ignore_start", PropertyInfo(Variant::STRING, "warning")), STANDALONE, &ZVScriptParser::warning_ignore_region_annotations, Vector<Variant>(), true);
	register_annotation(MethodInfo("@warning_ignore_restore", PropertyInfo(Variant::STRING, "warning")), STANDALONE, &ZVScriptParser::warning_ignore_region_annotations, Vector<Variant>(), true);
	// Networking.
	register_annotation(MethodInfo("@rpc", PropertyInfo(Variant::STRING, "mode"), PropertyInfo(Variant::STRING, "sync"), PropertyInfo(Variant::STRING, "transfer_mode"), PropertyInfo(Variant::INT, "transfer_channel")), FUNCTION, &ZVScriptParser::rpc_annotation, defaults({ "authority", "call_remote", "unreliable", 0 }));
}

bool ZVScriptParser::register_annotation(const MethodInfo &p_info, uint32_t p_target_kinds, AnnotationAction p_apply, const Vector<Variant> &p_default_arguments, bool p_is_vararg) {
	ERR_FAIL_COND_V_MSG(valid_annotations.has(p_info.name), false, vformat(R"(Annotation "%s" already registered.)", p_info.name));

	AnnotationInfo new_annotation;
	new_annotation.info = p_info;
	new_annotation.info.default_args = p_default_arguments;
	if (p_is_vararg) {
		new_annotation.info.flags |= METHOD_FLAG_VARARG;
	}
	new_annotation.apply = p_apply;
	new_annotation.target_kind = p_target_kinds;

	valid_annotations[p_info.name] = new_annotation;
	return true;
}

void ZVScriptParser::get_annotation_list(List<MethodInfo> *r_annotations) {
	for (const KeyValue<StringName, AnnotationInfo> &E : valid_annotations) {
		r_annotations->push_back(E.value.info);
	}
}

bool ZVScriptParser::annotation_exists(const String &p_annotation_name) {
	return valid_annotations.has(p_annotation_name);
}

const ZVScriptParser::AnnotationInfo *ZVScriptParser::get_annotation_info(const StringName &p_name) {
	HashMap<StringName, AnnotationInfo>::ConstIterator found = valid_annotations.find(p_name);
	return found ? &found->value : nullptr;
}

bool ZVScriptParser::AnnotationNode::applies_to(uint32_t p_target_kinds) const {
	return info != nullptr && (info->target_kind & p_target_kinds) > 0;
}

bool ZVScriptParser::AnnotationNode::apply(ZVScriptParser *p_this, Node *p_target, ClassNode *p_class) {
	if (is_applied) {
		return true;
	}
	is_applied = true;
	HashMap<StringName, AnnotationInfo>::ConstIterator found = valid_annotations.find(name);
	ERR_FAIL_COND_V_MSG(!found, false, vformat(R"(Annotation "%s" not found to apply.)", name));
	return (p_this->*(found->value.apply))(this, p_target, p_class);
}

ZVScriptParser::AnnotationNode *ZVScriptParser::parse_annotation(uint32_t p_valid_targets) {
	AnnotationNode *annotation = alloc_node<AnnotationNode>();

	annotation->name = previous.literal;

	bool valid = true;

	HashMap<StringName, AnnotationInfo>::Iterator found = valid_annotations.find(annotation->name);
	if (!found) {
		if (annotation->name == StringName("@deprecated")) {
			push_error(R"("@deprecated" annotation does not exist. Use "## @deprecated: Reason here." instead.)");
		} else if (annotation->name == StringName("@experimental")) {
			push_error(R"("@experimental" annotation does not exist. Use "## @experimental: Reason here." instead.)");
		} else if (annotation->name == StringName("@tutorial")) {
			push_error(R"("@tutorial" annotation does not exist. Use "## @tutorial(Title): https://example.com" instead.)");
		} else {
			push_error(vformat(R"(Unrecognized annotation: "%s".)", annotation->name));
		}
		valid = false;
	} else {
		annotation->info = &found->value;
		if (!annotation->applies_to(p_valid_targets)) {
			if (annotation->applies_to(SCRIPT)) {
				push_error(vformat(R"(Annotation "%s" must be at the top of the script, before "extends" and "class_name".)", annotation->name));
			} else {
				push_error(vformat(R"(Annotation "%s" is not allowed in this level.)", annotation->name));
			}
			valid = false;
		}
	}

	if (check(ZVScriptTokenizer::Token::PARENTHESIS_OPEN)) {
		push_multiline(true);
		advance();
		// Arguments.
		if (!check(ZVScriptTokenizer::Token::PARENTHESIS_CLOSE) && !is_at_end()) {
			do {
				if (check(ZVScriptTokenizer::Token::PARENTHESIS_CLOSE)) {
					// Allow for trailing comma.
					break;
				}

				ExpressionNode *argument = parse_expression(false);

				if (argument == nullptr) {
					push_error("Expected expression as the annotation argument.");
					valid = false;
				} else {
					annotation->arguments.push_back(argument);
				}
			} while (match(ZVScriptTokenizer::Token::COMMA) && !is_at_end());
		}
		pop_multiline();
		consume(ZVScriptTokenizer::Token::PARENTHESIS_CLOSE, R"*(Expected ")" after annotation arguments.)*");
	}

	complete_extents(annotation);

	match(ZVScriptTokenizer::Token::NEWLINE); // Newline after annotation is optional.

	if (valid) {
		valid = validate_annotation_arguments(annotation);
	}

	return valid ? annotation : nullptr;
}

bool ZVScriptParser::validate_annotation_arguments(AnnotationNode *p_annotation) {
	HashMap<StringName, AnnotationInfo>::ConstIterator found = valid_annotations.find(p_annotation->name);
	ERR_FAIL_COND_V_MSG(!found, false, vformat(R"(Annotation "%s" not found to validate.)", p_annotation->name));

	const MethodInfo &info = found->value.info;

	if (((info.flags & METHOD_FLAG_VARARG) == 0) && p_annotation->arguments.size() > info.args.size()) {
		push_error(vformat(R"(Annotation "%s" requires at most %d arguments, but %d were given.)", p_annotation->name, info.args.size(), p_annotation->arguments.size()));
		return false;
	}

	if (p_annotation->arguments.size() < info.args.size() - info.default_args.size()) {
		push_error(vformat(R"(Annotation "%s" requires at least %d arguments, but %d were given.)", p_annotation->name, info.args.size() - info.default_args.size(), p_annotation->arguments.size()));
		return false;
	}

	// These take effect while parsing, before any analysis could resolve their arguments.
	if (p_annotation->name == StringName("@icon") || p_annotation->name == StringName("@warning_ignore_start") || p_annotation->name == StringName("@warning_ignore_restore")) {
		for (int i = 0; i < p_annotation->arguments.size(); i++) {
			ExpressionNode *argument = p_annotation->arguments[i];

			if (argument->type != Node::LITERAL || static_cast<LiteralNode *>(argument)->value.get_type() != Variant::STRING) {
				push_error(vformat(R"(Argument %d of annotation "%s" must be a string literal.)", i + 1, p_annotation->name), argument);
				return false;
			}

			p_annotation->resolved_arguments.push_back(static_cast<LiteralNode *>(argument)->value);
		}
	}

	return true;
}

void ZVScriptParser::clear_unused_annotations() {
	for (const AnnotationNode *annotation : pending_annotations) {
		push_error(vformat(R"(Annotation "%s" does not precede a valid target, so it will have no effect.)", annotation->name), annotation);
	}

	pending_annotations.clear();
}

// Apply steps.

bool ZVScriptParser::tool_annotation(AnnotationNode * /*p_annotation*/, Node * /*p_target*/, ClassNode * /*p_class*/) {
	_is_tool = true;
	return true;
}

bool ZVScriptParser::icon_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode * /*p_class*/) {
	ERR_FAIL_COND_V_MSG(p_target->type != Node::CLASS, false, R"("@icon" annotation can only be applied to classes.)");
	ERR_FAIL_COND_V(p_annotation->resolved_arguments.is_empty(), false);

	ClassNode *class_node = static_cast<ClassNode *>(p_target);
	const String path = p_annotation->resolved_arguments[0];

	class_node->icon_path = path;

	if (path.is_empty() || path.is_absolute_path()) {
		class_node->simplified_icon_path = path.simplify_path();
	} else {
		// Relative icon paths start at the script's folder.
		class_node->simplified_icon_path = script_path.get_base_dir().path_join(path).simplify_path();
	}

	return true;
}

bool ZVScriptParser::static_unload_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode * /*p_class*/) {
	ERR_FAIL_COND_V_MSG(p_target->type != Node::CLASS, false, vformat(R"("%s" annotation can only be applied to classes.)", p_annotation->name));
	ClassNode *class_node = static_cast<ClassNode *>(p_target);
	if (class_node->annotated_static_unload) {
		push_error(vformat(R"("%s" annotation can only be used once per script.)", p_annotation->name), p_annotation);
		return false;
	}
	class_node->annotated_static_unload = true;
	return true;
}

bool ZVScriptParser::abstract_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode * /*p_class*/) {
	// The target is the class when the annotation stands before "class_name" or "class".
	if (p_target->type == Node::CLASS) {
		ClassNode *class_node = static_cast<ClassNode *>(p_target);
		if (class_node->is_abstract) {
			push_error(R"("@abstract" annotation can only be used once per class.)", p_annotation);
			return false;
		}
		class_node->is_abstract = true;
		return true;
	}
	if (p_target->type == Node::FUNCTION) {
		FunctionNode *function_node = static_cast<FunctionNode *>(p_target);
		if (function_node->is_static) {
			push_error(R"("@abstract" annotation cannot be applied to static functions.)", p_annotation);
			return false;
		}
		if (function_node->is_abstract) {
			push_error(R"("@abstract" annotation can only be used once per function.)", p_annotation);
			return false;
		}
		function_node->is_abstract = true;
		return true;
	}
	ERR_FAIL_V_MSG(false, R"("@abstract" annotation can only be applied to classes and functions.)");
}

bool ZVScriptParser::onready_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	ERR_FAIL_COND_V_MSG(p_target->type != Node::VARIABLE, false, R"("@onready" annotation can only be applied to class variables.)");

	if (current_class && !ClassDB::is_parent_class(current_class->get_datatype().native_type, StringName("Node"))) {
		push_error(R"("@onready" can only be used in classes that inherit "Node".)", p_annotation);
		return false;
	}

	VariableNode *variable = static_cast<VariableNode *>(p_target);
	if (variable->is_static) {
		push_error(R"("@onready" annotation cannot be applied to a static variable.)", p_annotation);
		return false;
	}
	if (variable->onready) {
		push_error(R"("@onready" annotation can only be used once per variable.)", p_annotation);
		return false;
	}
	variable->onready = true;
	ClassNode *owner = current_class != nullptr ? current_class : p_class;
	if (owner != nullptr) {
		owner->onready_used = true;
	}
	return true;
}

static StringName _find_narrowest_native_or_global_class(const ZVScriptParser::DataType &p_type) {
	switch (p_type.kind) {
		case ZVScriptParser::DataType::NATIVE: {
			if (p_type.is_meta_type) {
				return Object::get_class_static(); // `ClassDB::get_class_list()` includes all native classes.
			}
			return p_type.native_type;
		}
		case ZVScriptParser::DataType::SCRIPT: {
			Ref<Script> script;
			if (p_type.script_type.is_valid()) {
				script = p_type.script_type;
			} else {
				script = ResourceLoader::load(p_type.script_path, "Script");
			}

			if (p_type.is_meta_type) {
				return script.is_valid() ? StringName(script->get_class()) : Script::get_class_static();
			}
			if (script.is_null()) {
				return p_type.native_type;
			}
			if (script->get_global_name() != StringName()) {
				return script->get_global_name();
			}

			Ref<Script> base_script = script->get_base_script();
			if (base_script.is_null()) {
				return script->get_instance_base_type();
			}

			ZVScriptParser::DataType base_type;
			base_type.kind = ZVScriptParser::DataType::SCRIPT;
			base_type.builtin_type = Variant::OBJECT;
			base_type.native_type = base_script->get_instance_base_type();
			base_type.script_type = base_script;
			base_type.script_path = base_script->get_path();

			return _find_narrowest_native_or_global_class(base_type);
		}
		case ZVScriptParser::DataType::CLASS: {
			if (p_type.is_meta_type) {
				return StringName("ZVScript");
			}
			if (p_type.class_type != nullptr) {
				if (p_type.class_type->get_global_name() != StringName()) {
					return p_type.class_type->get_global_name();
				}
				return _find_narrowest_native_or_global_class(p_type.class_type->base_type);
			}
			return p_type.native_type;
		}
		default: {
			ERR_FAIL_V(StringName());
		}
	}
}

// A global script class counts as its native base when asking about engine classes.
static StringName _native_class_of(const StringName &p_class) {
	if (ScriptLanguageRegistry::is_global_class(p_class)) {
		return ScriptLanguageRegistry::get_global_class_native_base(p_class);
	}
	return p_class;
}

// Fills the type, hint and hint string of an export from the rules of one type; false
// (with the error recorded) when such a type cannot be exported.
bool ZVScriptParser::export_type_rules(AnnotationNode *p_annotation, VariableNode *p_variable, ClassNode *p_class, const DataType &p_export_type, bool p_plain_for_variant) {
	if (p_plain_for_variant && (p_export_type.is_variant() || p_export_type.has_no_type())) {
		p_variable->export_info.type = p_export_type.kind == DataType::VARIANT ? Variant::NIL : p_export_type.builtin_type;
		p_variable->export_info.hint = PROPERTY_HINT_NONE;
		p_variable->export_info.hint_string = String();
		return true;
	}

	switch (p_export_type.kind) {
		case DataType::BUILTIN:
			p_variable->export_info.type = p_export_type.builtin_type;
			p_variable->export_info.hint = PROPERTY_HINT_NONE;
			p_variable->export_info.hint_string = String();
			break;
		case DataType::NATIVE:
		case DataType::SCRIPT:
		case DataType::CLASS: {
			const StringName class_name = _find_narrowest_native_or_global_class(p_export_type);
			const StringName native_class = _native_class_of(class_name);
			if (ClassDB::is_parent_class(native_class, StringName("Resource"))) {
				p_variable->export_info.type = Variant::OBJECT;
				p_variable->export_info.hint = PROPERTY_HINT_RESOURCE_TYPE;
				p_variable->export_info.hint_string = class_name;
			} else if (ClassDB::is_parent_class(native_class, StringName("Node"))) {
				p_variable->export_info.type = Variant::OBJECT;
				p_variable->export_info.hint = PROPERTY_HINT_NODE_TYPE;
				p_variable->export_info.hint_string = class_name;
			} else {
				push_error(R"(Export type can only be built-in, a resource, a node, or an enum.)", p_annotation);
				return false;
			}
			break;
		}
		case DataType::ENUM: {
			if (p_export_type.is_meta_type) {
				p_variable->export_info.type = Variant::DICTIONARY;
			} else {
				p_variable->export_info.type = Variant::INT;
				p_variable->export_info.hint = PROPERTY_HINT_ENUM;

				String enum_hint_string;
				bool first = true;
				for (const KeyValue<StringName, int64_t> &E : p_export_type.enum_values) {
					if (!first) {
						enum_hint_string += ",";
					} else {
						first = false;
					}
					enum_hint_string += String(E.key).capitalize().xml_escape();
					enum_hint_string += ":";
					enum_hint_string += String::num_int64(E.value).xml_escape();
				}

				p_variable->export_info.hint_string = enum_hint_string;
				p_variable->export_info.usage |= PROPERTY_USAGE_CLASS_IS_ENUM;
				p_variable->export_info.class_name = String(p_export_type.native_type).replace("::", ".");
			}
			break;
		}
		case DataType::VARIANT:
			p_variable->export_info.type = Variant::NIL;
			p_variable->export_info.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
			break;
		case DataType::RESOLVING:
		case DataType::UNRESOLVED:
			push_error(R"(Export type can only be built-in, a resource, a node, or an enum.)", p_annotation);
			return false;
	}

	if (p_variable->export_info.hint == PROPERTY_HINT_NODE_TYPE && !ClassDB::is_parent_class(p_class->base_type.native_type, StringName("Node"))) {
		push_error(vformat(R"(Node export is only supported in Node-derived classes, but the current class inherits "%s".)", p_class->base_type.to_string()), p_annotation);
		return false;
	}
	return true;
}

bool ZVScriptParser::check_exportable(AnnotationNode *p_annotation, VariableNode *p_variable) {
	if (p_variable->is_static) {
		push_error(vformat(R"(Annotation "%s" cannot be applied to a static variable.)", p_annotation->name), p_annotation);
		return false;
	}
	if (p_variable->exported) {
		push_error(vformat(R"(Annotation "%s" cannot be used with another "@export" annotation.)", p_annotation->name), p_annotation);
		return false;
	}
	return true;
}

static String _export_type_prefix(const PropertyInfo &p_info) {
	String prefix = String::num_int64(p_info.type);
	if (p_info.hint) {
		prefix += "/" + String::num_int64(p_info.hint);
	}
	return prefix + ":" + p_info.hint_string;
}

template <PropertyHint t_hint, Variant::Type t_type>
bool ZVScriptParser::export_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	ERR_FAIL_COND_V_MSG(p_target->type != Node::VARIABLE, false, vformat(R"("%s" annotation can only be applied to variables.)", p_annotation->name));
	ERR_FAIL_NULL_V(p_class, false);

	VariableNode *variable = static_cast<VariableNode *>(p_target);
	if (!check_exportable(p_annotation, variable)) {
		return false;
	}

	variable->exported = true;

	variable->export_info.type = t_type;
	variable->export_info.hint = t_hint;

	String hint_string;
	for (int i = 0; i < p_annotation->resolved_arguments.size(); i++) {
		const Node *origin = i < p_annotation->arguments.size() ? static_cast<const Node *>(p_annotation->arguments[i]) : p_annotation;
		const String arg_string = String(p_annotation->resolved_arguments[i]);

		if (p_annotation->name != StringName("@export_placeholder")) {
			if (arg_string.is_empty()) {
				push_error(vformat(R"(Argument %d of annotation "%s" is empty.)", i + 1, p_annotation->name), origin);
				return false;
			}
			if (arg_string.contains(",")) {
				push_error(vformat(R"(Argument %d of annotation "%s" contains a comma. Use separate arguments instead.)", i + 1, p_annotation->name), origin);
				return false;
			}
		}

		if (p_annotation->name == StringName("@export_flags")) {
			const int64_t max_flags = 32;
			const Vector<String> t = arg_string.split(":", true, 1);
			if (t[0].is_empty()) {
				push_error(vformat(R"(Invalid argument %d of annotation "@export_flags": Expected flag name.)", i + 1), origin);
				return false;
			}
			if (t.size() == 2) {
				if (t[1].is_empty()) {
					push_error(vformat(R"(Invalid argument %d of annotation "@export_flags": Expected flag value.)", i + 1), origin);
					return false;
				}
				if (!t[1].is_valid_int()) {
					push_error(vformat(R"(Invalid argument %d of annotation "@export_flags": The flag value must be a valid integer.)", i + 1), origin);
					return false;
				}
				const int64_t value = t[1].to_int();
				if (value < 1 || value >= (1LL << max_flags)) {
					push_error(vformat(R"(Invalid argument %d of annotation "@export_flags": The flag value must be at least 1 and at most 2 ** %d - 1.)", i + 1, max_flags), origin);
					return false;
				}
			} else if (i >= max_flags) {
				push_error(vformat(R"(Invalid argument %d of annotation "@export_flags": Starting from argument %d, the flag value must be specified explicitly.)", i + 1, max_flags + 1), origin);
				return false;
			}
		} else if (p_annotation->name == StringName("@export_node_path")) {
			const StringName native_class = _native_class_of(arg_string);
			if (!ClassDB::class_exists(native_class)) {
				push_error(vformat(R"(Invalid argument %d of annotation "@export_node_path": The class "%s" was not found in the global scope.)", i + 1, arg_string), origin);
				return false;
			} else if (!ClassDB::is_parent_class(native_class, StringName("Node"))) {
				push_error(vformat(R"(Invalid argument %d of annotation "@export_node_path": The class "%s" does not inherit "Node".)", i + 1, arg_string), origin);
				return false;
			}
		}

		if (i > 0) {
			hint_string += ",";
		}
		hint_string += arg_string;
	}
	variable->export_info.hint_string = hint_string;

	// The analyzer has found the variable's type by now.
	DataType export_type = variable->get_datatype();

	// Use the initializer's type when the variable's own is not known.
	if (export_type.is_variant() && variable->initializer != nullptr && variable->initializer->datatype.is_set()) {
		export_type = variable->initializer->get_datatype();
		export_type.type_source = DataType::INFERRED;
	}

	const Variant::Type original_export_type_builtin = export_type.builtin_type;

	// Typed arrays and packed arrays export their element type.
	bool is_array = false;
	if (export_type.builtin_type == Variant::ARRAY && export_type.has_container_element_type(0)) {
		is_array = true;
		export_type = export_type.get_container_element_type(0);
	} else if (export_type.is_typed_container_type()) {
		is_array = true;
		export_type = export_type.get_typed_container_type();
		export_type.type_source = variable->datatype.type_source;
	}

	bool is_dict = false;
	if (export_type.builtin_type == Variant::DICTIONARY && export_type.has_container_element_types()) {
		is_dict = true;
		const DataType inner_type = export_type.get_container_element_type_or_variant(1);
		export_type = export_type.get_container_element_type_or_variant(0);
		export_type.set_container_element_type(0, inner_type); // The value type, read after the key.
	}

	bool use_default_variable_type_check = true;

	if (p_annotation->name == StringName("@export_range")) {
		if (export_type.builtin_type == Variant::INT) {
			variable->export_info.type = Variant::INT;
		}
	} else if (p_annotation->name == StringName("@export_multiline")) {
		use_default_variable_type_check = false;

		if (export_type.builtin_type != Variant::STRING && export_type.builtin_type != Variant::DICTIONARY) {
			Vector<Variant::Type> expected_types;
			expected_types.push_back(Variant::STRING);
			expected_types.push_back(Variant::DICTIONARY);
			push_error(annotation_type_message(p_annotation->name, expected_types, variable->get_datatype()), p_annotation);
			return false;
		}

		if (export_type.builtin_type == Variant::DICTIONARY) {
			variable->export_info.type = Variant::DICTIONARY;
		}
	} else if (p_annotation->name == StringName("@export")) {
		use_default_variable_type_check = false;

		if (variable->datatype_specifier == nullptr && variable->initializer == nullptr) {
			push_error(R"(Cannot use simple "@export" annotation with variable without type or initializer, since type can't be inferred.)", p_annotation);
			return false;
		}

		if (export_type.has_no_type()) {
			push_error(R"(Cannot use simple "@export" annotation because the type of the initialized value can't be inferred.)", p_annotation);
			return false;
		}

		if (!export_type_rules(p_annotation, variable, p_class, export_type, false)) {
			return false;
		}

		if (is_dict) {
			const String key_prefix = _export_type_prefix(variable->export_info);

			DataType value_type;
			if (export_type.has_container_element_type(0)) {
				value_type = export_type.get_container_element_type(0);
			} else {
				ERR_PRINT("Index p_index = 0 is out of bounds (container_element_types.size() = 0).");
				value_type = DataType::get_variant_type();
			}
			if (!export_type_rules(p_annotation, variable, p_class, value_type, true)) {
				return false;
			}

			const String value_prefix = _export_type_prefix(variable->export_info);

			variable->export_info.type = Variant::DICTIONARY;
			variable->export_info.hint = PROPERTY_HINT_TYPE_STRING;
			variable->export_info.hint_string = key_prefix + ";" + value_prefix;
			variable->export_info.usage = PROPERTY_USAGE_DEFAULT;
			variable->export_info.class_name = StringName();
		}
	} else if (p_annotation->name == StringName("@export_enum")) {
		use_default_variable_type_check = false;

		Variant::Type enum_type = Variant::INT;

		if (export_type.kind == DataType::BUILTIN && export_type.builtin_type == Variant::STRING) {
			enum_type = Variant::STRING;
		}

		variable->export_info.type = enum_type;

		if (!export_type.is_variant() && (export_type.kind != DataType::BUILTIN || (export_type.builtin_type != Variant::INT && export_type.builtin_type != Variant::STRING))) {
			Vector<Variant::Type> expected_types;
			expected_types.push_back(Variant::INT);
			expected_types.push_back(Variant::STRING);
			push_error(annotation_type_message(p_annotation->name, expected_types, variable->get_datatype()), p_annotation);
			return false;
		}
	}

	if (use_default_variable_type_check) {
		const bool accepted = export_type.is_variant() || (export_type.kind == DataType::BUILTIN && export_type.builtin_type == t_type) || ((t_type == Variant::INT || t_type == Variant::FLOAT) && export_type.builtin_type == Variant::INT);
		if (!accepted) {
			Vector<Variant::Type> expected_types;
			expected_types.push_back(t_type);
			push_error(annotation_type_message(p_annotation->name, expected_types, variable->get_datatype()), p_annotation);
			return false;
		}
	}

	if (is_array) {
		const String hint_prefix = _export_type_prefix(variable->export_info);
		variable->export_info.type = original_export_type_builtin;
		variable->export_info.hint = PROPERTY_HINT_TYPE_STRING;
		variable->export_info.hint_string = hint_prefix;
		variable->export_info.usage = PROPERTY_USAGE_DEFAULT;
		variable->export_info.class_name = StringName();
	}

	return true;
}

bool ZVScriptParser::export_storage_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode * /*p_class*/) {
	ERR_FAIL_COND_V_MSG(p_target->type != Node::VARIABLE, false, vformat(R"("%s" annotation can only be applied to variables.)", p_annotation->name));

	VariableNode *variable = static_cast<VariableNode *>(p_target);
	if (!check_exportable(p_annotation, variable)) {
		return false;
	}

	variable->exported = true;

	// The stored property keeps the variable's own type.
	variable->export_info = variable->get_datatype().to_property_info(variable->identifier->name);
	variable->export_info.usage |= PROPERTY_USAGE_STORAGE;

	return true;
}

bool ZVScriptParser::export_custom_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode * /*p_class*/) {
	ERR_FAIL_COND_V_MSG(p_target->type != Node::VARIABLE, false, vformat(R"("%s" annotation can only be applied to variables.)", p_annotation->name));
	ERR_FAIL_COND_V_MSG(p_annotation->resolved_arguments.size() < 2, false, R"(Annotation "@export_custom" requires 2 arguments.)");

	VariableNode *variable = static_cast<VariableNode *>(p_target);
	if (!check_exportable(p_annotation, variable)) {
		return false;
	}

	variable->exported = true;

	const DataType export_type = variable->get_datatype();

	variable->export_info.type = export_type.builtin_type;
	variable->export_info.hint = static_cast<PropertyHint>(p_annotation->resolved_arguments[0].operator int64_t());
	variable->export_info.hint_string = p_annotation->resolved_arguments[1];

	if (p_annotation->resolved_arguments.size() >= 3) {
		variable->export_info.usage = p_annotation->resolved_arguments[2].operator int64_t();
	}
	return true;
}

bool ZVScriptParser::export_tool_button_annotation(AnnotationNode * /*p_annotation*/, Node * /*p_target*/, ClassNode * /*p_class*/) {
	return true; // Accepted; the editor-side button does not exist in the run-time.
}

template <PropertyUsageFlags t_usage>
bool ZVScriptParser::export_group_annotations(AnnotationNode *p_annotation, Node * /*p_target*/, ClassNode * /*p_class*/) {
	ERR_FAIL_COND_V(p_annotation->resolved_arguments.is_empty(), false);

	p_annotation->export_info.name = p_annotation->resolved_arguments[0];
	p_annotation->export_info.usage = t_usage;
	if (p_annotation->resolved_arguments.size() == 2) {
		p_annotation->export_info.hint_string = p_annotation->resolved_arguments[1];
	}

	return true;
}

bool ZVScriptParser::warning_ignore_annotation(AnnotationNode * /*p_annotation*/, Node * /*p_target*/, ClassNode * /*p_class*/) {
	return true; // Accepted; warnings are not reported by this run-time.
}

bool ZVScriptParser::warning_ignore_region_annotations(AnnotationNode * /*p_annotation*/, Node * /*p_target*/, ClassNode * /*p_class*/) {
	return true; // Accepted; warnings are not reported by this run-time.
}

bool ZVScriptParser::rpc_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode * /*p_class*/) {
	ERR_FAIL_COND_V_MSG(p_target->type != Node::FUNCTION, false, vformat(R"("%s" annotation can only be applied to functions.)", p_annotation->name));

	FunctionNode *function = static_cast<FunctionNode *>(p_target);
	if (function->rpc_config.get_type() != Variant::NIL) {
		push_error(R"(RPC annotations can only be used once per function.)", p_annotation);
		return false;
	}

	// Remote-call modes: 1 any peer, 2 authority. Transfer modes: 0 unreliable, 1 unreliable ordered, 2 reliable.
	Dictionary rpc_config;
	rpc_config["rpc_mode"] = 2;
	if (!p_annotation->resolved_arguments.is_empty()) {
		unsigned char locality_args = 0;
		unsigned char permission_args = 0;
		unsigned char transfer_mode_args = 0;

		for (int i = 0; i < p_annotation->resolved_arguments.size(); i++) {
			if (i == 3) {
				rpc_config["channel"] = p_annotation->resolved_arguments[i].operator int64_t();
				continue;
			}

			const String arg = p_annotation->resolved_arguments[i].operator String();
			if (arg == "call_local") {
				locality_args++;
				rpc_config["call_local"] = true;
			} else if (arg == "call_remote") {
				locality_args++;
				rpc_config["call_local"] = false;
			} else if (arg == "any_peer") {
				permission_args++;
				rpc_config["rpc_mode"] = 1;
			} else if (arg == "authority") {
				permission_args++;
				rpc_config["rpc_mode"] = 2;
			} else if (arg == "reliable") {
				transfer_mode_args++;
				rpc_config["transfer_mode"] = 2;
			} else if (arg == "unreliable") {
				transfer_mode_args++;
				rpc_config["transfer_mode"] = 0;
			} else if (arg == "unreliable_ordered") {
				transfer_mode_args++;
				rpc_config["transfer_mode"] = 1;
			} else {
				push_error(R"(Invalid RPC argument. Must be one of: "call_local"/"call_remote" (local calls), "any_peer"/"authority" (permission), "reliable"/"unreliable"/"unreliable_ordered" (transfer mode).)", p_annotation);
			}
		}

		if (locality_args > 1) {
			push_error(R"(Invalid RPC config. The locality ("call_local"/"call_remote") must be specified no more than once.)", p_annotation);
		} else if (permission_args > 1) {
			push_error(R"(Invalid RPC config. The permission ("any_peer"/"authority") must be specified no more than once.)", p_annotation);
		} else if (transfer_mode_args > 1) {
			push_error(R"(Invalid RPC config. The transfer mode ("reliable"/"unreliable"/"unreliable_ordered") must be specified no more than once.)", p_annotation);
		}
	}
	function->rpc_config = rpc_config;
	return true;
}
