#include "core/string/ustring.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string u8(const String &p_str) {
	const CharString cs = p_str.utf8();
	return std::string(cs.get_data(), cs.length());
}

String S(const char *p_utf8) {
	return String::utf8(p_utf8);
}

struct TextCase {
	const char *input;
	const char *expected;
};

} // namespace

TEST(StringPath, PathKinds) {
	struct Case {
		const char *path;
		bool absolute, network_share, resource_file;
	};
	const Case cases[] = {
		{ "C:\\x", true, false, false },
		{ "res://a", true, false, true },
		{ "res://a::b", true, false, false },
		{ "user://a", true, false, false },
		{ "/a", true, false, false },
		{ "/", true, false, false },
		{ "\\", true, false, false },
		{ "\\a", true, false, false },
		{ "//server/share", true, true, false },
		{ "\\\\server\\share", true, true, false },
		{ "a/b", false, false, false },
		{ "a", false, false, false },
		{ ":", false, false, false },
		{ "x:/", true, false, false }, // ":/" anywhere
		{ "a/b:\\c", true, false, false },
		{ "", false, false, false },
		{ "RES://a", true, false, false },
	};
	for (const Case &c : cases) {
		const String s = S(c.path);
		EXPECT_EQ(s.is_absolute_path(), c.absolute) << c.path;
		EXPECT_EQ(s.is_relative_path(), !c.absolute) << c.path;
		EXPECT_EQ(s.is_network_share_path(), c.network_share) << c.path;
		EXPECT_EQ(s.is_resource_file(), c.resource_file) << c.path;
	}
}

TEST(StringPath, FileNames) {
	struct Case {
		const char *name;
		bool valid;
		const char *validated;
	};
	const Case cases[] = {
		{ "ab", true, "ab" },
		{ " a", false, "a" },
		{ "a ", false, "a" },
		{ " a:b ", false, "a_b" },
		{ "a%b", false, "a_b" },
		{ ":/\\?*\"|%<>", false, "__________" },
		{ "", false, "" },
		{ "   ", false, "" },
		{ "a.b c", true, "a.b c" },
		{ "été", true, "été" },
		{ "a\u00A0", true, "a\u00A0" }, // only characters up to the space are stripped
	};
	for (const Case &c : cases) {
		EXPECT_EQ(S(c.name).is_valid_filename(), c.valid) << c.name;
		EXPECT_EQ(u8(S(c.name).validate_filename()), c.validated) << c.name;
	}
}

TEST(StringPath, PartsOfAPath) {
	struct Case {
		const char *path;
		const char *file, *extension, *basename;
	};
	const Case cases[] = {
		{ "a.tar.gz", "a.tar.gz", "gz", "a.tar" },
		{ "dir.d/file", "file", "", "dir.d/file" },
		{ "dir.d\\file", "file", "", "dir.d\\file" },
		{ ".bashrc", ".bashrc", "bashrc", "" },
		{ "a\\b/c", "c", "", "a\\b/c" },
		{ "abc", "abc", "", "abc" },
		{ "res://x/y.png", "y.png", "png", "res://x/y" },
		{ "a/b.", "b.", "", "a/b" },
		{ "a/", "", "", "a/" },
		{ "", "", "", "" },
	};
	for (const Case &c : cases) {
		const String s = S(c.path);
		EXPECT_EQ(u8(s.get_file()), c.file) << c.path;
		EXPECT_EQ(u8(s.get_extension()), c.extension) << c.path;
		EXPECT_EQ(u8(s.get_basename()), c.basename) << c.path;
	}
}

TEST(StringPath, GetBaseDir) {
	const TextCase cases[] = {
		{ "res://a/b.png", "res://a" },
		{ "res://b.png", "res://" },
		{ "res://", "res://" },
		{ "/a", "/" },
		{ "/a/b/c", "/a/b" },
		{ "C:/a/b", "C:/a" },
		{ "C:\\a\\b", "C:\\a" },
		{ "C:/a", "C:/" },
		{ "b.png", "" },
		{ "a/b", "a" },
		{ "//server/share/a/b", "//server/share/a" },
		{ "//server/share/a", "//server/share/" },
		{ "\\\\server\\share\\a\\b", "\\\\server\\share\\a" },
		{ "//server/share", "//server" }, // no second separator: no root
		{ "//", "/" },
		{ "\\a", "" }, // only "/" starts a root
		{ "", "" },
	};
	for (const TextCase &c : cases) {
		EXPECT_EQ(u8(S(c.input).get_base_dir()), c.expected) << c.input;
	}
}

TEST(StringPath, PathJoin) {
	struct Case {
		const char *base, *file, *expected;
	};
	const Case cases[] = {
		{ "a", "b", "a/b" },
		{ "a/", "b", "a/b" },
		{ "a", "/b", "a/b" },
		{ "a/", "/b", "a//b" },
		{ "", "b", "b" },
		{ "a", "", "a/" },
		{ "a\\", "b", "a\\/b" }, // backslashes are not considered
		{ "res://", "x.png", "res://x.png" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(u8(S(c.base).path_join(S(c.file))), c.expected) << c.base << " + " << c.file;
	}
}

TEST(StringPath, SimplifyPath) {
	const TextCase cases[] = {
		{ "res://a/./b/../c", "res://a/c" },
		{ "a\\b//c", "a/b/c" },
		{ "../a", "../a" },
		{ "a/../..", ".." },
		{ "a/b/../../..", ".." },
		{ "../../a/../b", "../../b" },
		{ "C:/../y", "C:/../y" }, // prefix "C:/"
		{ "C:\\..\\y", "y" }, // no "/", so no prefix: ".." takes back "C:"
		{ "C:\\a/b", "C:\\a/b" },
		{ "/a/./b/", "/a/b" },
		{ "\\a\\b", "\\a/b" },
		{ "//server/a/../b", "//server/b" },
		{ "user://a//b///c", "user://a/b/c" },
		{ "ab+c://x/../y", "ab+c:/y" }, // not a scheme: "+" before "://"
		{ "://a", ":/a" }, // no scheme before "://", but ":/" before the first "/" makes a drive-like prefix
		{ ".", "" },
		{ "./", "" },
		{ "", "" },
		{ "/", "/" },
		{ "a/./././b", "a/b" },
		{ "a//////////////b", "a/b" },
	};
	for (const TextCase &c : cases) {
		EXPECT_EQ(u8(S(c.input).simplify_path()), c.expected) << c.input;
	}
}

TEST(StringPath, RelativePathTo) {
	struct Case {
		const char *from, *to, *expected;
	};
	const Case cases[] = {
		{ "res://a/b", "res://a/c", "../c/" },
		{ "res://a/b", "res://a/b", "./" },
		{ "res://a/b/", "res://a/b", "./" },
		{ "res://a", "res://a/b/c", "b/c/" },
		{ "res://a/b/c", "res://a", "../../" },
		{ "user://x", "user://y", "../y/" },
		{ "/a/b", "/a/c/d", "../c/d/" },
		{ "C:\\a\\b", "C:/a/c", "../c/" },
		{ "C:/a", "D:/b", "D:/b" }, // returned exactly as passed in
		{ "C:/a", "D:\\b", "D:\\b" },
		{ "res://a", "user://a", "user://a" },
		{ "res://a", "/a", "/a" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(u8(S(c.from).relative_path_to(S(c.to))), c.expected) << c.from << " -> " << c.to;
	}
}

TEST(StringPath, RelativePathToFile) {
	struct Case {
		const char *from, *to, *expected;
	};
	const Case cases[] = {
		{ "res://a/b", "res://a/c/f.png", "../c/f.png" },
		{ "res://a", "res://a/f.png", "./f.png" },
		{ "C:/a", "C:\\a\\x\\f.txt", "x/f.txt" },
		{ "C:/a", "D:\\b\\f.txt", "D:\\b\\f.txt" }, // unrelated: the target unchanged
	};
	for (const Case &c : cases) {
		EXPECT_EQ(u8(S(c.from).relative_path_to_file(S(c.to))), c.expected) << c.from << " -> " << c.to;
	}
}
