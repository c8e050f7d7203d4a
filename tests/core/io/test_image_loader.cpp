#include "core/io/image.h"
#include "core/io/image_loader.h"
#include "core/object/class_db.h"

#include "test_error_capture.h"
#include "tests/core/io/test_resource_fs.h"
#include "tests/core/test_overridable_virtuals_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using resource_test::MemTree;
using resource_test::MemTreeScope;
using resource_test::S;

namespace {

// A loader for made-up extensions: records what it was given and answers with a fixed
// result; on OK it makes a 1 x 1 L8 image of the first byte it reads.
class ScriptedLoader : public ImageFormatLoader {
	ZVCLASS(ScriptedLoader, ImageFormatLoader);

public:
	std::vector<std::string> extensions;
	Error result = OK;
	int calls = 0;
	uint64_t position_seen = 0;
	uint32_t flags_seen = 0;
	float scale_seen = 0;

	Error load_image(Ref<Image> p_image, Ref<FileAccess> f, uint32_t p_flags, float p_scale) override {
		calls++;
		position_seen = f->get_position();
		flags_seen = p_flags;
		scale_seen = p_scale;
		if (result != OK) {
			return result;
		}
		Vector<uint8_t> data;
		data.push_back(f->get_8());
		p_image->set_data(1, 1, false, Image::FORMAT_L8, data);
		return OK;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override {
		for (const std::string &e : extensions) {
			p_extensions->push_back(String::utf8(e.c_str()));
		}
	}
};

Ref<ScriptedLoader> make_loader(std::vector<std::string> p_extensions, Error p_result = OK) {
	Ref<ScriptedLoader> l;
	l.instantiate();
	l->extensions = p_extensions;
	l->result = p_result;
	return l;
}

class ImageLoaderTest : public ::testing::Test {
protected:
	MemTreeScope *tree = nullptr;

	void SetUp() override {
		ImageLoader::clear_loaders();
		tree = new MemTreeScope();
	}
	void TearDown() override {
		ImageLoader::clear_loaders();
		delete tree;
	}
	static void put(const char *p_path, const std::vector<uint8_t> &p_bytes) { MemTree::get().put_bytes(p_path, p_bytes); }
	static Ref<Image> new_image() {
		Ref<Image> img;
		img.instantiate();
		return img;
	}
};

TEST_F(ImageLoaderTest, LoaderForExtensionIgnoresCaseAndReceivesFlagsAndScale) {
	Ref<ScriptedLoader> png = make_loader({ "png" });
	ImageLoader::add_loader(png);
	put("res://icon.PNG", { 42 });

	Ref<Image> img = new_image();
	ASSERT_EQ(ImageLoader::load_image("res://icon.PNG", img, Ref<FileAccess>(), ImageFormatLoader::FLAG_FORCE_LINEAR, 2.5f), OK);
	EXPECT_EQ(png->calls, 1);
	EXPECT_EQ(png->flags_seen, (uint32_t)ImageFormatLoader::FLAG_FORCE_LINEAR);
	EXPECT_FLOAT_EQ(png->scale_seen, 2.5f);
	EXPECT_EQ(img->get_width(), 1);
	EXPECT_EQ(img->get_data()[0], 42);
	EXPECT_TRUE(png->handles_extension("Png"));
	EXPECT_FALSE(png->handles_extension("pn"));
}

TEST_F(ImageLoaderTest, UnhandledOrMissingExtensionIsUnrecognizedWithoutReport) {
	ImageLoader::add_loader(make_loader({ "png" }));
	put("res://noext", { 1 });
	put("res://a.jpg", { 1 });
	for (const char *path : { "res://noext", "res://a.jpg" }) {
		SCOPED_TRACE(path);
		ErrorCapture capture;
		EXPECT_EQ(ImageLoader::load_image(path, new_image()), ERR_FILE_UNRECOGNIZED);
		EXPECT_TRUE(capture.empty());
	}
}

TEST_F(ImageLoaderTest, SecondLoaderIsTriedOnlyAfterUnrecognized) {
	struct Case {
		Error first;
		Error expected;
		int second_calls;
	};
	const Case cases[] = {
		{ ERR_FILE_UNRECOGNIZED, OK, 1 },
		{ ERR_FILE_CORRUPT, ERR_FILE_CORRUPT, 0 },
	};
	put("res://a.img2", { 7 });
	for (const Case &c : cases) {
		SCOPED_TRACE(c.first);
		ImageLoader::clear_loaders();
		Ref<ScriptedLoader> first = make_loader({ "img2" }, c.first);
		Ref<ScriptedLoader> second = make_loader({ "img2" });
		ImageLoader::add_loader(first);
		ImageLoader::add_loader(second);
		ErrorCapture capture;
		EXPECT_EQ(ImageLoader::load_image("res://a.img2", new_image()), c.expected);
		EXPECT_EQ(second->calls, c.second_calls);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Error loading image: 'res://a.img2'.");
	}
}

TEST_F(ImageLoaderTest, NullImageAndUnopenableFileAreReported) {
	ImageLoader::add_loader(make_loader({ "png" }));
	{
		ErrorCapture capture;
		EXPECT_EQ(ImageLoader::load_image("res://a.png", Ref<Image>()), ERR_INVALID_PARAMETER);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, "Can't load an image: invalid Image object.");
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(ImageLoader::load_image("res://missing.png", new_image()), ERR_FILE_NOT_FOUND);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, "Error opening file 'res://missing.png'.");
	}
}

TEST_F(ImageLoaderTest, CustomFileIsUsedAtItsPosition) {
	Ref<ScriptedLoader> l = make_loader({ "raw" });
	ImageLoader::add_loader(l);
	put("res://data.bin", { 1, 2, 3 });
	Ref<FileAccess> f = FileAccess::open("res://data.bin", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	f->seek(2);
	Ref<Image> img = new_image();
	ASSERT_EQ(ImageLoader::load_image("whatever.raw", img, f), OK);
	EXPECT_EQ(l->position_seen, 2u);
	EXPECT_EQ(img->get_data()[0], 3);
}

TEST_F(ImageLoaderTest, RegistryOrderRemovalAndClearing) {
	Ref<ScriptedLoader> a = make_loader({ "a", "shared" });
	Ref<ScriptedLoader> b = make_loader({ "b", "shared" });
	ImageLoader::add_loader(a);
	ImageLoader::add_loader(b);

	List<String> exts;
	ImageLoader::list_extensions(&exts);
	std::vector<std::string> got;
	for (const String &e : exts) {
		got.push_back(S(e));
	}
	EXPECT_EQ(got, (std::vector<std::string>{ "a", "shared", "b", "shared" }));
	EXPECT_EQ(ImageLoader::find_loader("SHARED"), Ref<ImageFormatLoader>(a));
	EXPECT_TRUE(ImageLoader::find_loader("c").is_null());

	ImageLoader::remove_loader(make_loader({ "a" }));
	EXPECT_EQ(ImageLoader::get_loader_count(), 2);
	ImageLoader::remove_loader(a);
	EXPECT_EQ(ImageLoader::find_loader("shared"), Ref<ImageFormatLoader>(b));
	ImageLoader::clear_loaders();
	EXPECT_EQ(ImageLoader::get_loader_count(), 0);
}

TEST_F(ImageLoaderTest, ExtensionLoaderWithoutScriptIsUnavailable) {
	Ref<ImageFormatLoaderExtension> ext;
	ext.instantiate();
	List<String> exts;
	ext->get_recognized_extensions(&exts);
	EXPECT_TRUE(exts.is_empty());
	put("res://a.png", { 1 });
	Ref<FileAccess> f = FileAccess::open("res://a.png", FileAccess::READ);
	EXPECT_EQ(ext->load_image(new_image(), f, 0, 1.0f), ERR_UNAVAILABLE);

	ext->add_format_loader();
	EXPECT_EQ(ImageLoader::get_loader_count(), 1);
	ext->remove_format_loader();
	EXPECT_EQ(ImageLoader::get_loader_count(), 0);
}

TEST_F(ImageLoaderTest, ScriptDefinedLoader) {
	ov_test::register_script_classes();
	put("res://a.zz", { 5 });

	Ref<ov_test::OvScript> script = ov_test::OvScript::make("RefCounted");
	Vector<String> zz;
	zz.push_back("zz");
	script->ret("_get_recognized_extensions", 0, zz);
	script->def("_load_image", 4, [](Object *, const Variant **p_args, int) -> Variant {
		Ref<Image> img = *p_args[0];
		Ref<FileAccess> f = *p_args[1];
		Vector<uint8_t> data;
		data.push_back(f->get_8());
		img->set_data(1, 1, false, Image::FORMAT_L8, data);
		return int64_t(OK);
	});
	Ref<ImageFormatLoaderExtension> ext;
	ext.instantiate();
	ext->set_script(script);
	ext->add_format_loader();
	Ref<Image> img = new_image();
	ASSERT_EQ(ImageLoader::load_image("res://a.zz", img, Ref<FileAccess>(), ImageFormatLoader::FLAG_CONVERT_COLORS, 3.0f), OK);
	EXPECT_EQ(img->get_data()[0], 5);
	ASSERT_FALSE(script->calls.empty());
	// The flags and the scale reach the script unchanged.
	EXPECT_EQ(script->calls.back().substr(script->calls.back().size() - 9), ", 2, 3.0)");

	// Without "_load_image" the loader handles the extension but loads nothing.
	script->methods.erase("_load_image");
	ErrorCapture capture;
	EXPECT_EQ(ImageLoader::load_image("res://a.zz", new_image()), ERR_UNAVAILABLE);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Error loading image: 'res://a.zz'.");
	ext->remove_format_loader();
	ext->set_script(Variant());
}

// The image resource file: "ZVIM", a length-prefixed extension, then the embedded file.
std::vector<uint8_t> image_resource(const std::string &p_magic, const std::string &p_extension, const std::vector<uint8_t> &p_payload) {
	std::vector<uint8_t> out(p_magic.begin(), p_magic.end());
	const uint32_t n = (uint32_t)p_extension.size();
	for (int i = 0; i < 4; i++) {
		out.push_back((n >> (8 * i)) & 0xff);
	}
	out.insert(out.end(), p_extension.begin(), p_extension.end());
	out.insert(out.end(), p_payload.begin(), p_payload.end());
	return out;
}

TEST_F(ImageLoaderTest, ImageResourceFileLoadsThroughTheEmbeddedFormat) {
	Ref<ScriptedLoader> l = make_loader({ "png" });
	ImageLoader::add_loader(l);
	put("res://icon.image", image_resource("ZVIM", "png", { 99 }));

	Ref<ResourceFormatLoaderImage> rl;
	rl.instantiate();
	Error err = FAILED;
	Ref<Image> img = rl->load("res://icon.image", "", &err);
	ASSERT_EQ(err, OK);
	ASSERT_TRUE(img.is_valid());
	EXPECT_EQ(img->get_data()[0], 99);
	EXPECT_EQ(l->position_seen, 11u);
	EXPECT_EQ(l->flags_seen, (uint32_t)ImageFormatLoader::FLAG_NONE);
	EXPECT_FLOAT_EQ(l->scale_seen, 1.0f);
}

TEST_F(ImageLoaderTest, ImageResourceFileFailures) {
	ImageLoader::add_loader(make_loader({ "png" }));
	ImageLoader::add_loader(make_loader({ "bad" }, ERR_FILE_CORRUPT));
	struct Case {
		const char *name;
		std::vector<uint8_t> bytes;
		Error expected;
		bool reported;
	};
	const Case cases[] = {
		{ "short", { 'Z', 'V', 'I' }, ERR_FILE_UNRECOGNIZED, true },
		{ "magic", image_resource("ZVIX", "png", { 1 }), ERR_FILE_UNRECOGNIZED, true },
		{ "extension", image_resource("ZVIM", "xyz", { 1 }), ERR_FILE_UNRECOGNIZED, true },
		{ "huge length", { 'Z', 'V', 'I', 'M', 0xff, 0xff, 0xff, 0xff, 'p' }, ERR_FILE_UNRECOGNIZED, true },
		{ "decoder", image_resource("ZVIM", "bad", { 1 }), ERR_FILE_CORRUPT, false },
	};
	Ref<ResourceFormatLoaderImage> rl;
	rl.instantiate();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		put("res://x.image", c.bytes);
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(rl->load("res://x.image", "", &err).is_null());
		EXPECT_EQ(err, c.expected);
		if (c.reported) {
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Ref<Resource>()");
		} else {
			EXPECT_TRUE(capture.empty());
		}
	}
	ErrorCapture capture;
	Error err = OK;
	EXPECT_TRUE(rl->load("res://none.image", "", &err).is_null());
	EXPECT_EQ(err, ERR_CANT_OPEN);
	EXPECT_TRUE(capture.empty());
}

TEST_F(ImageLoaderTest, ImageResourceLoaderTypeQueries) {
	Ref<ResourceFormatLoaderImage> rl;
	rl.instantiate();
	EXPECT_EQ(S(rl->get_resource_type("res://a.IMAGE")), "Image");
	EXPECT_EQ(S(rl->get_resource_type("res://a.png")), "");
	EXPECT_TRUE(rl->handles_type("Image"));
	EXPECT_FALSE(rl->handles_type("Texture2D"));
	List<String> exts;
	rl->get_recognized_extensions(&exts);
	ASSERT_EQ(exts.size(), 1);
	EXPECT_EQ(S(exts.front()->get()), "image");
}

} // namespace
