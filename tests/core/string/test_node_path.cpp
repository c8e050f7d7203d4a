#include "core/string/node_path.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> to_std(const Vector<StringName> &p_names) {
	std::vector<std::string> out;
	for (int i = 0; i < p_names.size(); i++) {
		out.push_back(String(p_names[i]).utf8().get_data());
	}
	return out;
}

std::string text_of(const NodePath &p_path) {
	return String(p_path).utf8().get_data();
}

Vector<StringName> names_of(std::initializer_list<const char *> p_names) {
	Vector<StringName> out;
	for (const char *n : p_names) {
		out.push_back(StringName(n));
	}
	return out;
}

TEST(NodePath, ParsesTexts) {
	struct Case {
		const char *text;
		bool empty;
		bool absolute;
		std::vector<std::string> names;
		std::vector<std::string> subnames;
		const char *text_form;
	};
	const Case cases[] = {
		{ "", true, false, {}, {}, "" },
		{ "/", false, true, {}, {}, "/" },
		{ ":", true, false, {}, {}, "" },
		{ "a:", false, false, { "a" }, {}, "a" },
		{ "//a//b/", false, true, { "a", "b" }, {}, "/a/b" },
		{ "a/b:c/d:e", false, false, { "a", "b" }, { "c/d", "e" }, "a/b:c/d:e" },
		{ "/root/Level/Player:position:x", false, true, { "root", "Level", "Player" }, { "position", "x" }, "/root/Level/Player:position:x" },
		{ ":x", false, false, {}, { "x" }, ":x" },
		{ "../a/./b", false, false, { "..", "a", ".", "b" }, {}, "../a/./b" },
		{ "/:p", false, true, {}, { "p" }, "/:p" },
		{ "a:b:", false, false, { "a" }, { "b" }, "a:b" },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		NodePath np{ String(c.text) };
		EXPECT_TRUE(capture.empty()) << c.text;
		EXPECT_EQ(np.is_empty(), c.empty) << c.text;
		EXPECT_EQ(np.is_absolute(), c.absolute) << c.text;
		EXPECT_EQ(to_std(np.get_names()), c.names) << c.text;
		EXPECT_EQ(to_std(np.get_subnames()), c.subnames) << c.text;
		EXPECT_EQ(np.get_name_count(), (int)c.names.size()) << c.text;
		EXPECT_EQ(np.get_subname_count(), (int)c.subnames.size()) << c.text;
		EXPECT_EQ(text_of(np), c.text_form) << c.text;
		// Parsing the text form gives an equal path.
		EXPECT_EQ(NodePath(String(np)), np) << c.text;
	}
}

TEST(NodePath, EmptySubnameInsideTheTextIsInvalid) {
	const char *texts[] = { "a::b", "::", "a:b::", "/x:y::z" };
	for (const char *text : texts) {
		ErrorCapture capture;
		NodePath np{ String(text) };
		EXPECT_TRUE(np.is_empty()) << text;
		ASSERT_EQ(capture.count(), 1u) << text;
		EXPECT_EQ(capture.last().error, "Method/function failed.");
		EXPECT_EQ(capture.last().message, std::string("Invalid NodePath '") + text + "'.");
		EXPECT_EQ(capture.last().function, "NodePath");
	}
}

TEST(NodePath, NameAccessErrors) {
	NodePath empty;
	NodePath np("a/b:c");
	ErrorCapture capture;

	EXPECT_TRUE(empty.get_name(0).is_empty());
	EXPECT_EQ(capture.last().error, "Parameter \"data\" is null.");
	EXPECT_EQ(capture.last().function, "get_name");
	EXPECT_TRUE(empty.get_subname(0).is_empty());
	EXPECT_EQ(capture.last().function, "get_subname");
	EXPECT_TRUE(empty.get_concatenated_names().is_empty());
	EXPECT_EQ(capture.last().error, "Parameter \"data\" is null.");
	EXPECT_TRUE(empty.get_concatenated_subnames().is_empty());
	EXPECT_EQ(capture.count(), 4u);

	EXPECT_TRUE(np.get_name(2).is_empty());
	EXPECT_EQ(capture.last().error, "Index p_idx = 2 is out of bounds (data->path.size() = 2).");
	EXPECT_TRUE(np.get_name(-1).is_empty());
	EXPECT_EQ(capture.last().error, "Index p_idx = -1 is out of bounds (data->path.size() = 2).");
	EXPECT_TRUE(np.get_subname(1).is_empty());
	EXPECT_EQ(capture.last().error, "Index p_idx = 1 is out of bounds (data->subpath.size() = 1).");
	EXPECT_EQ(capture.count(), 7u);

	EXPECT_EQ(np.get_name(1), StringName("b"));
	EXPECT_EQ(np.get_subname(0), StringName("c"));
	EXPECT_EQ(capture.count(), 7u);
}

TEST(NodePath, ConcatenatedNames) {
	NodePath np("/root/a/b:x:y");
	EXPECT_EQ(np.get_concatenated_names(), StringName("root/a/b"));
	EXPECT_EQ(np.get_concatenated_subnames(), StringName("x:y"));
	// Cached: the same record comes back.
	EXPECT_EQ(np.get_concatenated_names()._get_data(), np.get_concatenated_names()._get_data());
	EXPECT_TRUE(NodePath(":x").get_concatenated_names().is_empty());
}

TEST(NodePath, EqualityAndHash) {
	NodePath a("a/b");
	NodePath b("a//b");
	NodePath abs("/a/b");
	EXPECT_EQ(a, b);
	EXPECT_EQ(a.hash(), b.hash());
	EXPECT_NE(a, abs);
	EXPECT_NE(a, NodePath("a/b:c"));
	EXPECT_NE(a, NodePath("a/c"));
	EXPECT_NE(a, NodePath());
	EXPECT_EQ(NodePath(), NodePath(""));
	EXPECT_EQ(NodePath().hash(), 0u);

	NodePath x("x");
	EXPECT_EQ(x.hash(), StringName("x").hash());
	EXPECT_EQ(NodePath("/x").hash(), StringName("x").hash() ^ 1u);
	EXPECT_EQ(NodePath("a:b").hash(), StringName("a").hash() ^ StringName("b").hash());
	EXPECT_EQ(NodePath("/").hash(), 1u);
}

TEST(NodePath, RelPathTo) {
	struct Case {
		const char *from;
		const char *to;
		const char *expected;
	};
	const Case cases[] = {
		{ "/root/a/b", "/root/c", "../../c" },
		{ "/root/a/b", "/root/a/b", "." },
		{ "/root", "/root/a:x", "a:x" },
		{ "/root/a", "/other", "../../other" },
		{ "/", "/a/b", "a/b" },
	};
	for (const Case &c : cases) {
		NodePath rel = NodePath(c.from).rel_path_to(NodePath(c.to));
		EXPECT_EQ(text_of(rel), c.expected) << c.from << " -> " << c.to;
		EXPECT_FALSE(rel.is_absolute());
	}

	ErrorCapture capture;
	EXPECT_TRUE(NodePath("a").rel_path_to(NodePath("/b")).is_empty());
	EXPECT_EQ(capture.last().error, "Condition \"!is_absolute()\" is true. Returning: NodePath()");
	EXPECT_EQ(capture.last().function, "rel_path_to");
	EXPECT_TRUE(NodePath("/a").rel_path_to(NodePath("b")).is_empty());
	EXPECT_EQ(capture.last().error, "Condition \"!p_np.is_absolute()\" is true. Returning: NodePath()");
}

TEST(NodePath, Slice) {
	struct Case {
		const char *path;
		int begin;
		int end;
		const char *expected;
	};
	const Case cases[] = {
		{ "/a/b:c", 0, 1, "/a" },
		{ "/a/b:c", 1, 3, "b:c" },
		{ "/a/b:c", -1, 3, ":c" },
		{ "/a/b:c", 0, 3, "/a/b:c" },
		{ "/a/b:c", 0, 100, "/a/b:c" },
		{ "/a/b:c", -100, -1, "/a/b" },
		{ "a/b/c:d:e", 1, -1, "b/c:d" },
		{ "/a/b:c", 2, 2, "" },
		{ "", 0, 5, "" },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(text_of(NodePath(c.path).slice(c.begin, c.end)), c.expected) << c.path << " " << c.begin << ".." << c.end;
		EXPECT_TRUE(capture.empty());
	}
	EXPECT_TRUE(NodePath("/a/b:c").slice(2, 2).is_empty());
	EXPECT_EQ(text_of(NodePath("/a/b:c").slice(1)), "b:c");
}

TEST(NodePath, PropertyPath) {
	EXPECT_EQ(text_of(NodePath("/root/a:b").get_as_property_path()), ":root/a:b");
	EXPECT_EQ(NodePath("/root/a:b").get_as_property_path().get_subname(0), StringName("root/a"));
	EXPECT_EQ(text_of(NodePath("a/b").get_as_property_path()), ":a/b");
	NodePath props(":x:y");
	EXPECT_EQ(props.get_as_property_path(), props);
	EXPECT_TRUE(NodePath().get_as_property_path().is_empty());
	EXPECT_EQ(text_of(NodePath("/").get_as_property_path()), "/");
}

TEST(NodePath, PrependDot) {
	struct Case {
		const char *path;
		const char *expected;
	};
	const Case cases[] = {
		{ "a/b", "./a/b" },
		{ "./a", "./a" },
		{ ":x", ":x" },
		{ "", "" },
		{ "/a", "/./a" },
	};
	for (const Case &c : cases) {
		NodePath np(c.path);
		const uint32_t before = np.hash();
		np.prepend_dot();
		EXPECT_EQ(text_of(np), c.expected) << c.path;
		if (std::string(c.path) != c.expected) {
			EXPECT_NE(np.hash(), before) << c.path;
			EXPECT_EQ(np.hash(), NodePath(c.expected).hash());
		}
	}
}

TEST(NodePath, Simplify) {
	struct Case {
		const char *path;
		const char *expected;
	};
	const Case cases[] = {
		{ "a/./b", "a/b" },
		{ "a/b/../c", "a/c" },
		{ "a/..", "." },
		{ "../a", "../a" },
		{ ".", "." },
		{ "..", ".." },
		{ "./a", "a" },
		{ "a/b/../../c:p", "c:p" },
		{ "/root/./x/../y", "/root/y" },
		{ "../../a/..", "../.." },
		{ "a/./../b", "b" },
	};
	for (const Case &c : cases) {
		NodePath np(c.path);
		const NodePath original = np;
		EXPECT_EQ(text_of(np.get_simplified()), c.expected) << c.path;
		// get_simplified leaves the path and its copies alone.
		EXPECT_EQ(text_of(np), c.path);
		EXPECT_EQ(text_of(original), c.path);
		np.simplify_in_place();
		EXPECT_EQ(text_of(np), c.expected) << c.path;
		EXPECT_EQ(text_of(original), c.path) << c.path;
		EXPECT_EQ(np.hash(), NodePath(c.expected).hash()) << c.path;
	}

	NodePath cached("a/./b");
	EXPECT_EQ(cached.get_concatenated_names(), StringName("a/./b"));
	cached.simplify_in_place();
	EXPECT_EQ(cached.get_concatenated_names(), StringName("a/b"));
}

TEST(NodePath, BuiltFromNameLists) {
	EXPECT_TRUE(NodePath(Vector<StringName>(), false).is_empty());
	EXPECT_TRUE(NodePath(Vector<StringName>(), Vector<StringName>(), false).is_empty());
	NodePath root(Vector<StringName>(), true);
	EXPECT_FALSE(root.is_empty());
	EXPECT_EQ(text_of(root), "/");
	EXPECT_EQ(NodePath(names_of({ "a", "b" }), true), NodePath("/a/b"));
	EXPECT_EQ(NodePath(names_of({ "a" }), names_of({ "p", "q" }), false), NodePath("a:p:q"));
}

TEST(NodePath, CopiesShareTheRecord) {
	NodePath a("a/b:c");
	NodePath b = a;
	NodePath c;
	c = b;
	c = c;
	EXPECT_EQ(a, c);
	EXPECT_EQ(a.get_concatenated_names()._get_data(), c.get_concatenated_names()._get_data());
	a = NodePath();
	EXPECT_TRUE(a.is_empty());
	EXPECT_EQ(text_of(b), "a/b:c");
}

} // namespace
