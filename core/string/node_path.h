#pragma once

// Parsed path through the scene tree to a node and, after ":", into its properties.
// Parsed once into interned names, so resolving compares pointers only. A value type:
// copies share one reference-counted record.

#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/safe_refcount.h"
#include "core/templates/vector.h"

class NodePath {
	struct Data {
		SafeRefCount refcount;
		Vector<StringName> path;
		Vector<StringName> subpath;
		StringName concatenated_names;
		StringName concatenated_subnames;
		bool absolute = false;
		mutable bool hash_valid = false;
		mutable uint32_t hash_value = 0;
	};

	mutable Data *data = nullptr;

	void unref();
	// Gives this path a record of its own before its lists are changed.
	void _make_unique();
	// The lists changed: the cached hash and joined names no longer hold.
	void _invalidate_caches();

public:
	bool is_absolute() const;
	int get_name_count() const;
	StringName get_name(int p_idx) const;
	int get_subname_count() const;
	StringName get_subname(int p_idx) const;
	Vector<StringName> get_names() const;
	Vector<StringName> get_subnames() const;
	StringName get_concatenated_names() const;
	StringName get_concatenated_subnames() const;

	NodePath rel_path_to(const NodePath &p_np) const;
	NodePath slice(int p_begin, int p_end = INT32_MAX) const;
	NodePath get_as_property_path() const;

	void prepend_dot();

	NodePath get_simplified() const;
	void simplify_in_place();

	uint32_t hash() const;

	operator String() const;
	bool is_empty() const;

	bool operator==(const NodePath &p_path) const;
	bool operator!=(const NodePath &p_path) const;
	NodePath &operator=(const NodePath &p_path);

	NodePath(const Vector<StringName> &p_path, bool p_absolute);
	NodePath(const Vector<StringName> &p_path, const Vector<StringName> &p_subpath, bool p_absolute);
	NodePath(const NodePath &p_path);
	NodePath(const String &p_path);
	NodePath(const char *p_path) :
			NodePath(String(p_path)) {}
	NodePath() {}
	~NodePath();
};
