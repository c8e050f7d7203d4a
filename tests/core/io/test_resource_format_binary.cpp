#include "core/io/missing_resource.h"
#include "core/io/resource_format_binary.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/os/thread.h"
#include "core/variant/typed_array.h"

#include "test_error_capture.h"
#include "tests/core/io/test_resource_fs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using resource_test::MemTree;
using resource_test::MemTreeScope;
using resource_test::S;

namespace {

// A resource whose stored properties are whatever was set on it, plus a few bound ones:
// "level" (default 7), "typed_ints" (an Array typed for int) and "sub" (a resource).
class BrBag : public Resource {
	ZVCLASS(BrBag, Resource);

public:
	HashMap<StringName, Variant> values;
	int level = 7;
	Array typed_ints;
	Ref<Resource> sub;

	void set_level(int p_level) { level = p_level; }
	int get_level() const { return level; }
	void set_typed_ints(const Array &p_array) { typed_ints = p_array; }
	Array get_typed_ints() const { return typed_ints; }
	void set_sub(const Ref<Resource> &p_sub) { sub = p_sub; }
	Ref<Resource> get_sub() const { return sub; }

	BrBag() { typed_ints = Array(Array(), Variant::INT, StringName(), Variant()); }

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		values[p_name] = p_value;
		return true;
	}
	bool _get(const StringName &p_name, Variant &r_ret) const {
		const Variant *v = values.getptr(p_name);
		if (v == nullptr) {
			return false;
		}
		r_ret = *v;
		return true;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const {
		for (const KeyValue<StringName, Variant> &kv : values) {
			p_list->push_back(PropertyInfo(kv.value.get_type(), kv.key, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
		}
	}

	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_level"), &BrBag::set_level);
		ClassDB::bind_method(D_METHOD("get_level"), &BrBag::get_level);
		ClassDB::bind_method(D_METHOD("set_typed_ints"), &BrBag::set_typed_ints);
		ClassDB::bind_method(D_METHOD("get_typed_ints"), &BrBag::get_typed_ints);
		ClassDB::bind_method(D_METHOD("set_sub"), &BrBag::set_sub);
		ClassDB::bind_method(D_METHOD("get_sub"), &BrBag::get_sub);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "level"), "set_level", "get_level");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::ARRAY, "typed_ints"), "set_typed_ints", "get_typed_ints");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::OBJECT, "sub", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), "set_sub", "get_sub");
	}
};

// Counts its live instances, to show that loads leave nothing behind.
class BrCounted : public BrBag {
	ZVCLASS(BrCounted, BrBag);

public:
	static inline int alive = 0;
	BrCounted() { alive++; }
	~BrCounted() { alive--; }
};

// Saved with the text extension, to check the saver's extension list.
class BrText : public Resource {
	ZVCLASS(BrText, Resource);

public:
	virtual String saved_extension() const override { return "tres"; }
};

// A registered class that is not a resource, named by a crafted record.
class BrPlain : public Object {
	ZVCLASS(BrPlain, Object);
};

// The memory tree with working rename and remove, for the in-place rewrites.
class RwDir : public resource_test::MemDir {
public:
	static Ref<DirAccess> create() { return memnew(RwDir); }
	Error rename(String p_from, String p_to) override {
		MemTree &tree = MemTree::get();
		std::lock_guard<std::mutex> lock(tree.mutex);
		auto it = tree.files.find(S(p_from));
		if (it == tree.files.end()) {
			return ERR_FILE_NOT_FOUND;
		}
		tree.files[S(p_to)] = it->second;
		tree.files.erase(S(p_from));
		return OK;
	}
	Error remove(String p_name) override {
		MemTree::get().remove(S(p_name));
		return OK;
	}
};

uint32_t le32(const std::vector<uint8_t> &p_bytes, size_t p_at) {
	return uint32_t(p_bytes[p_at]) | (uint32_t(p_bytes[p_at + 1]) << 8) | (uint32_t(p_bytes[p_at + 2]) << 16) | (uint32_t(p_bytes[p_at + 3]) << 24);
}

uint32_t be32(const std::vector<uint8_t> &p_bytes, size_t p_at) {
	return (uint32_t(p_bytes[p_at]) << 24) | (uint32_t(p_bytes[p_at + 1]) << 16) | (uint32_t(p_bytes[p_at + 2]) << 8) | uint32_t(p_bytes[p_at + 3]);
}

void put32(std::vector<uint8_t> &r_bytes, uint32_t p_value) {
	for (int i = 0; i < 4; i++) {
		r_bytes.push_back(uint8_t(p_value >> (8 * i)));
	}
}

void put64(std::vector<uint8_t> &r_bytes, uint64_t p_value) {
	put32(r_bytes, uint32_t(p_value));
	put32(r_bytes, uint32_t(p_value >> 32));
}

void put_str(std::vector<uint8_t> &r_bytes, const std::string &p_text) {
	put32(r_bytes, uint32_t(p_text.size() + 1));
	r_bytes.insert(r_bytes.end(), p_text.begin(), p_text.end());
	r_bytes.push_back(0);
}

// A whole file by hand: header (with the given versions and flags), string table,
// no external entries, and internal records given as (path, record bytes).
std::vector<uint8_t> craft_file(const std::vector<std::string> &p_names, const std::vector<std::pair<std::string, std::vector<uint8_t>>> &p_records, uint32_t p_format = 6, uint32_t p_major = 4, uint32_t p_flags = 3) {
	std::vector<uint8_t> b = { 'R', 'S', 'R', 'C' };
	put32(b, 0);
	put32(b, 0);
	put32(b, p_major);
	put32(b, 5);
	put32(b, p_format);
	put_str(b, p_records.empty() ? "BrBag" : "BrBag");
	put64(b, 0);
	put32(b, p_flags);
	put64(b, uint64_t(-1));
	for (int i = 0; i < 11; i++) {
		put32(b, 0);
	}
	put32(b, uint32_t(p_names.size()));
	for (const std::string &n : p_names) {
		put_str(b, n);
	}
	put32(b, 0); // External table.
	put32(b, uint32_t(p_records.size()));
	std::vector<size_t> patch;
	for (const auto &r : p_records) {
		put_str(b, r.first);
		patch.push_back(b.size());
		put64(b, 0);
	}
	for (size_t i = 0; i < p_records.size(); i++) {
		const uint64_t ofs = b.size();
		for (int k = 0; k < 8; k++) {
			b[patch[i] + k] = uint8_t(ofs >> (8 * k));
		}
		b.insert(b.end(), p_records[i].second.begin(), p_records[i].second.end());
	}
	b.insert(b.end(), { 'R', 'S', 'R', 'C' });
	return b;
}

// A record of the given type with properties (name index, already encoded value).
std::vector<uint8_t> craft_record(const std::string &p_type, const std::vector<std::pair<uint32_t, std::vector<uint8_t>>> &p_props) {
	std::vector<uint8_t> b;
	put_str(b, p_type);
	put32(b, uint32_t(p_props.size()));
	for (const auto &p : p_props) {
		put32(b, p.first);
		b.insert(b.end(), p.second.begin(), p.second.end());
	}
	return b;
}

void register_classes() {
	static bool done = false;
	if (!done) {
		done = true;
		ClassDB::register_class<Resource>();
		ClassDB::register_class<MissingResource>();
		ClassDB::register_class<BrBag>();
		ClassDB::register_class<BrText>();
		ClassDB::register_class<BrCounted>();
		ClassDB::register_class<BrPlain>();
		ClassDB::register_class<ResourceFormatLoaderBinary>();
		ClassDB::register_class<ResourceFormatSaverBinary>();
		ClassDB::add_resource_base_extension("res", "Resource");
	}
}

class BinaryResourceTest : public ::testing::Test {
protected:
	MemTreeScope *tree = nullptr;
	DirAccess::CreateFunc saved_dirs[DirAccess::ACCESS_MAX];
	Ref<ResourceFormatLoaderBinary> loader;
	Ref<ResourceFormatSaverBinary> saver;
	bool abort_before = true;

	void SetUp() override {
		register_classes();
		if (!Thread::is_main_thread()) {
			Thread::adopt_main_thread();
		}
		tree = new MemTreeScope();
		for (int i = 0; i < DirAccess::ACCESS_MAX; i++) {
			DirAccess::set_factory((DirAccess::AccessType)i, &RwDir::create);
		}
		loader.instantiate();
		saver.instantiate();
		ResourceLoader::add_resource_format_loader(loader);
		ResourceSaver::add_resource_format_saver(saver);
		abort_before = ResourceLoader::get_abort_on_missing_resources();
	}

	void TearDown() override {
		ResourceLoader::set_abort_on_missing_resources(abort_before);
		ResourceLoader::set_create_missing_resources(false);
		ResourceLoader::remove_resource_format_loader(loader);
		ResourceSaver::remove_resource_format_saver(saver);
		delete tree;
	}

	Ref<BrBag> load_bag(const String &p_path, Error *r_err = nullptr, ResourceFormatLoader::CacheMode p_mode = ResourceFormatLoader::CACHE_MODE_IGNORE) {
		Error err = OK;
		Ref<Resource> r = loader->load(p_path, "", &err, false, nullptr, p_mode);
		if (r_err) {
			*r_err = err;
		}
		return Ref<BrBag>(Object::cast_to<BrBag>(r.ptr()));
	}

	// The bytes that write_variant produces for one value.
	static std::vector<uint8_t> encode(const Variant &p_value) {
		Ref<FileAccess> f = FileAccess::open("res://enc.bin", FileAccess::WRITE);
		BinaryResourceWriter w;
		w.write_variant(f, p_value);
		f.unref();
		return MemTree::get().bytes("res://enc.bin");
	}
};

bool same_value(const Variant &p_a, const Variant &p_b) {
	if (p_a.get_type() == Variant::FLOAT && p_b.get_type() == Variant::FLOAT && std::isnan(double(p_a)) && std::isnan(double(p_b))) {
		return true;
	}
	return p_a.get_type() == p_b.get_type() && p_a.hash_compare(p_b);
}

/* Value encoding */

TEST_F(BinaryResourceTest, ValuesUseTheNarrowestTagAndExactPayload) {
	struct Case {
		const char *what;
		Variant value;
		uint32_t tag;
		size_t size; // Whole encoding, tag included.
	};
	const Case cases[] = {
		{ "nil", Variant(), 1, 4 },
		{ "true", true, 2, 8 },
		{ "int max32", int64_t(2147483647), 3, 8 },
		{ "int min32", int64_t(-2147483648LL), 3, 8 },
		{ "int 2^31", int64_t(2147483648LL), 40, 12 },
		{ "half", 0.5, 4, 8 },
		{ "tenth", 0.1, 41, 12 },
		{ "nan", NAN, 41, 12 },
		{ "empty string", String(), 5, 9 },
		{ "string", String("ab"), 5, 11 },
		{ "string name", StringName("ab"), 44, 11 },
		{ "vector2", Vector2(1, 2), 10, 12 },
		{ "color", Color(1, 0, 0, 1), 20, 20 },
		{ "bytes 5", PackedByteArray({ 1, 2, 3, 4, 5 }), 31, 16 },
		{ "bytes 4", PackedByteArray({ 1, 2, 3, 4 }), 31, 12 },
		{ "bytes 0", PackedByteArray(), 31, 8 },
		{ "callable", Callable(), 42, 4 },
		{ "signal", Signal(), 43, 4 },
		{ "projection", Projection(), 52, 4 + 64 },
		{ "empty array", Array(), 30, 8 },
	};
	for (const Case &c : cases) {
		ErrorCapture capture; // Callables and signals warn.
		const std::vector<uint8_t> b = encode(c.value);
		ASSERT_GE(b.size(), 4u) << c.what;
		EXPECT_EQ(le32(b, 0), c.tag) << c.what;
		EXPECT_EQ(b.size(), c.size) << c.what;
	}
	// The empty string is its terminator alone; 5 bytes pad with 3 zeros.
	const std::vector<uint8_t> empty = encode(String());
	EXPECT_EQ(le32(empty, 4), 1u);
	EXPECT_EQ(empty[8], 0);
	const std::vector<uint8_t> five = encode(PackedByteArray({ 1, 2, 3, 4, 5 }));
	EXPECT_EQ(five[13], 0);
	EXPECT_EQ(five[14], 0);
	EXPECT_EQ(five[15], 0);
}

TEST_F(BinaryResourceTest, UnsavableValuesWarnWithExactTexts) {
	const struct {
		Variant value;
		const char *message;
	} cases[] = {
		{ Callable(), "Can't save Callables." },
		{ Signal(), "Can't save Signals." },
		{ RID::from_uint64(0x100000005ULL), "Can't save RIDs." },
	};
	for (const auto &c : cases) {
		ErrorCapture capture;
		encode(c.value);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, c.message);
		EXPECT_EQ(capture.last().type, ERR_HANDLER_WARNING);
	}
	// Only the low 32 bits of a RID are stored.
	ErrorCapture quiet;
	const std::vector<uint8_t> rid = encode(RID::from_uint64(0x100000005ULL));
	EXPECT_EQ(le32(rid, 4), 5u);
}

/* Round trips */

TEST_F(BinaryResourceTest, EveryValueTypeSurvivesARoundTrip) {
	Dictionary dict;
	dict["k"] = 1;
	dict[2] = Vector3(1, 2, 3);
	Array arr;
	arr.push_back("x");
	arr.push_back(Array({ 1, 2 }));
	const struct {
		const char *name;
		Variant value;
	} cases[] = {
		{ "v_nil", Variant() },
		{ "v_bool", true },
		{ "v_int", int64_t(-5) },
		{ "v_int64", int64_t(1) << 40 },
		{ "v_float", 0.5 },
		{ "v_double", 0.1 },
		{ "v_nan", NAN },
		{ "v_string", String::utf8("héllo") },
		{ "v_empty", String() },
		{ "v_vector2", Vector2(1.5, -2) },
		{ "v_vector2i", Vector2i(-3, 4) },
		{ "v_rect2", Rect2(1, 2, 3, 4) },
		{ "v_rect2i", Rect2i(-1, 2, 3, 4) },
		{ "v_vector3", Vector3(1, 2, 3) },
		{ "v_vector3i", Vector3i(1, -2, 3) },
		{ "v_transform2d", Transform2D(Vector2(1, 2), Vector2(3, 4), Vector2(5, 6)) },
		{ "v_vector4", Vector4(1, 2, 3, 4) },
		{ "v_vector4i", Vector4i(1, 2, -3, 4) },
		{ "v_plane", Plane(Vector3(0, 1, 0), 2) },
		{ "v_quaternion", Quaternion(0.5, 0.5, 0.5, 0.5) },
		{ "v_aabb", AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)) },
		{ "v_basis", Basis(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)) },
		{ "v_transform3d", Transform3D(Basis(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)), Vector3(10, 11, 12)) },
		{ "v_projection", Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16)) },
		{ "v_color", Color(0.25, 0.5, 0.75, 1) },
		{ "v_string_name", StringName("name") },
		{ "v_node_path", NodePath("/root/a/b:c:d") },
		{ "v_node_path_rel", NodePath("x/y") },
		{ "v_dictionary", dict },
		{ "v_array", arr },
		{ "v_bytes", PackedByteArray({ 1, 2, 3, 4, 5 }) },
		{ "v_int32s", PackedInt32Array({ -1, 2, 3 }) },
		{ "v_int64s", PackedInt64Array({ int64_t(1) << 40, -2 }) },
		{ "v_float32s", PackedFloat32Array({ 0.5f, -1.0f }) },
		{ "v_float64s", PackedFloat64Array({ 0.1, 1e300 }) },
		{ "v_strings", PackedStringArray({ "a", "", "ü" }) },
		{ "v_vector2s", PackedVector2Array({ Vector2(1, 2), Vector2(3, 4) }) },
		{ "v_vector3s", PackedVector3Array({ Vector3(1, 2, 3) }) },
		{ "v_colors", PackedColorArray({ Color(1, 0, 0, 1), Color(0, 0, 1, 0.5) }) },
		{ "v_vector4s", PackedVector4Array({ Vector4(1, 2, 3, 4) }) },
	};
	for (uint32_t flags : { 0u, (uint32_t)ResourceSaver::FLAG_SAVE_BIG_ENDIAN, (uint32_t)ResourceSaver::FLAG_COMPRESS }) {
		Ref<BrBag> bag;
		bag.instantiate();
		for (const auto &c : cases) {
			bag->values[c.name] = c.value;
		}
		ASSERT_EQ(saver->save(bag, "res://all.res", flags), OK) << flags;
		Error err = FAILED;
		Ref<BrBag> back = load_bag("res://all.res", &err);
		ASSERT_EQ(err, OK) << flags;
		ASSERT_TRUE(back.is_valid());
		for (const auto &c : cases) {
			const Variant *v = back->values.getptr(c.name);
			ASSERT_NE(v, nullptr) << c.name << " flags " << flags;
			EXPECT_TRUE(same_value(*v, c.value)) << c.name << " flags " << flags << ": " << S(v->operator String());
		}
	}
}

TEST_F(BinaryResourceTest, HeaderLayoutFollowsTheFlags) {
	Ref<BrBag> bag;
	bag.instantiate();
	bag->values["n"] = 1;

	ASSERT_EQ(saver->save(bag, "res://le.res"), OK);
	std::vector<uint8_t> b = MemTree::get().bytes("res://le.res");
	ASSERT_GT(b.size(), 40u);
	EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RSRC");
	EXPECT_EQ(le32(b, 4), 0u);
	EXPECT_EQ(le32(b, 12), 4u);
	EXPECT_EQ(le32(b, 16), 5u);
	EXPECT_EQ(le32(b, 20), 6u);
	EXPECT_EQ(std::string(b.end() - 4, b.end()), "RSRC");

	ASSERT_EQ(saver->save(bag, "res://be.res", ResourceSaver::FLAG_SAVE_BIG_ENDIAN), OK);
	b = MemTree::get().bytes("res://be.res");
	EXPECT_EQ(le32(b, 4), 1u); // Both flag words stay little-endian.
	EXPECT_EQ(le32(b, 8), 0u);
	EXPECT_EQ(be32(b, 12), 4u);
	EXPECT_EQ(be32(b, 20), 6u);

	ASSERT_EQ(saver->save(bag, "res://z.res", ResourceSaver::FLAG_COMPRESS), OK);
	b = MemTree::get().bytes("res://z.res");
	EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RSCC");
	EXPECT_EQ(S(loader->get_resource_type("res://z.res")), "BrBag");
	EXPECT_EQ(S(loader->get_resource_type("res://be.res")), "BrBag");
}

TEST_F(BinaryResourceTest, SubresourcesAndExternalResources) {
	Ref<BrBag> ext;
	ext.instantiate();
	ext->values["who"] = "external";
	ASSERT_EQ(saver->save(ext, "res://dir/ext.res"), OK);
	ext->set_path("res://dir/ext.res");

	Ref<BrBag> inner;
	inner.instantiate();
	inner->values["who"] = "inner";
	inner->values["ext"] = ext;

	Ref<BrBag> main;
	main.instantiate();
	main->set_sub(inner);
	main->values["list"] = Array({ inner, ext });

	ASSERT_EQ(saver->save(main, "res://dir/main.res"), OK);
	EXPECT_FALSE(inner->get_scene_unique_id().is_empty()); // Saving gave it an ID.

	ext.unref(); // Loaded again from its file.
	main.unref();
	inner.unref();
	Error err = FAILED;
	Ref<BrBag> back = load_bag("res://dir/main.res", &err);
	ASSERT_EQ(err, OK);
	Ref<BrBag> sub = back->get_sub();
	ASSERT_TRUE(sub.is_valid());
	EXPECT_EQ(S(sub->values["who"]), "inner");
	const Array list = back->values["list"];
	ASSERT_EQ(list.size(), 2);
	EXPECT_EQ(Ref<BrBag>(list[0]), sub); // One object for both references.
	Ref<BrBag> loaded_ext = list[1];
	ASSERT_TRUE(loaded_ext.is_valid());
	EXPECT_EQ(S(loaded_ext->values["who"]), "external");
	EXPECT_EQ(Ref<BrBag>(sub->values["ext"]), loaded_ext);
	EXPECT_EQ(S(loaded_ext->get_path()), "res://dir/ext.res");

	List<String> deps;
	loader->get_dependencies("res://dir/main.res", &deps, true);
	ASSERT_EQ(deps.size(), 1);
	EXPECT_EQ(S(deps.front()->get()), "res://dir/ext.res::BrBag");
	deps.clear();
	loader->get_dependencies("res://dir/main.res", &deps, false);
	EXPECT_EQ(S(deps.front()->get()), "res://dir/ext.res");
}

TEST_F(BinaryResourceTest, RelativePathsAreWrittenRelativeAndResolvedOnLoad) {
	Ref<BrBag> ext;
	ext.instantiate();
	ext->values["who"] = "ext";
	ASSERT_EQ(saver->save(ext, "res://a/lib/ext.res"), OK);
	ext->set_path("res://a/lib/ext.res");
	Ref<BrBag> main;
	main.instantiate();
	main->set_sub(ext);
	ASSERT_EQ(saver->save(main, "res://a/main.res", ResourceSaver::FLAG_RELATIVE_PATHS), OK);

	List<String> deps;
	loader->get_dependencies("res://a/main.res", &deps, false);
	ASSERT_EQ(deps.size(), 1);
	EXPECT_EQ(S(deps.front()->get()), "lib/ext.res");

	ext.unref();
	Error err = FAILED;
	Ref<BrBag> back = load_bag("res://a/main.res", &err);
	ASSERT_EQ(err, OK);
	ASSERT_TRUE(back->get_sub().is_valid());
	EXPECT_EQ(S(back->get_sub()->get_path()), "res://a/lib/ext.res");
}

TEST_F(BinaryResourceTest, DependencyItemsWithUids) {
	ResourceUID *uids = memnew(ResourceUID);
	const int64_t id = 123456789;
	uids->add_id(id, "res://moved.res");

	// External table: one entry with a UID, one without, written by hand.
	std::vector<uint8_t> b = { 'R', 'S', 'R', 'C' };
	put32(b, 0);
	put32(b, 0);
	put32(b, 4);
	put32(b, 5);
	put32(b, 6);
	put_str(b, "BrBag");
	put64(b, 0);
	put32(b, 3);
	put64(b, uint64_t(-1));
	for (int i = 0; i < 11; i++) {
		put32(b, 0);
	}
	put32(b, 0);
	put32(b, 2);
	put_str(b, "BrBag");
	put_str(b, "res://stored.res");
	put64(b, uint64_t(id));
	put_str(b, "");
	put_str(b, "res://plain.res");
	put64(b, uint64_t(-1));
	put32(b, 0);
	MemTree::get().put_bytes("res://deps.res", b);

	const String uid_text = ResourceUID::id_to_text(id);
	List<String> deps;
	loader->get_dependencies("res://deps.res", &deps, true);
	ASSERT_EQ(deps.size(), 2);
	EXPECT_EQ(S(deps.front()->get()), S(uid_text) + "::BrBag::res://stored.res");
	EXPECT_EQ(S(deps.back()->get()), "res://plain.res");
	deps.clear();
	loader->get_dependencies("res://deps.res", &deps, false);
	EXPECT_EQ(S(deps.front()->get()), S(uid_text) + "::::res://stored.res");

	// Opening for a load swaps a known UID's path in; an unknown UID warns and keeps the text.
	BinaryResourceReader r;
	r.local_path = "res://deps.res";
	r.base_path = r.local_path;
	r.open(FileAccess::open("res://deps.res", FileAccess::READ));
	ASSERT_EQ(r.external_table.size(), 2);
	EXPECT_EQ(S(r.external_table[0].path), "res://moved.res");

	uids->remove_id(id);
	ErrorCapture capture;
	BinaryResourceReader r2;
	r2.local_path = "res://deps.res";
	r2.base_path = r2.local_path;
	r2.open(FileAccess::open("res://deps.res", FileAccess::READ));
	EXPECT_EQ(S(r2.external_table[0].path), "res://stored.res");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "'res://deps.res': In external resource #0, invalid UID: '" + S(uid_text) + "' - using text path instead: 'res://stored.res'.");
	memdelete(uids);
}

TEST_F(BinaryResourceTest, UnsetFieldsAndDefaultsAreNotStored) {
	Ref<BrBag> bag;
	bag.instantiate();
	ASSERT_EQ(saver->save(bag, "res://d.res"), OK);
	const std::string at_default = MemTree::get().text("res://d.res");
	EXPECT_NE(at_default.find("script"), std::string::npos); // Written even at its default.

	// The name is in the string table either way; the record gains index, tag and value.
	bag->set_level(9);
	ASSERT_EQ(saver->save(bag, "res://d.res"), OK);
	EXPECT_EQ(MemTree::get().text("res://d.res").size(), at_default.size() + 12);
	Ref<BrBag> back = load_bag("res://d.res");
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(back->get_level(), 9);
}

TEST_F(BinaryResourceTest, UntypedArrayTakesTheTypingOfTheProperty) {
	Ref<BrBag> bag;
	bag.instantiate();
	bag->set_typed_ints(Array({ 1, 2, 3 })); // Stored untyped.
	EXPECT_FALSE(bag->get_typed_ints().is_typed());
	ASSERT_EQ(saver->save(bag, "res://t.res"), OK);
	Ref<BrBag> back = load_bag("res://t.res");
	ASSERT_TRUE(back.is_valid());
	const Array a = back->get_typed_ints();
	EXPECT_TRUE(a.is_typed());
	EXPECT_EQ(a.get_typed_builtin(), (uint32_t)Variant::INT);
	EXPECT_EQ(a.size(), 3);
}

TEST_F(BinaryResourceTest, DuplicateSceneIdsAreRedrawn) {
	Ref<BrBag> a, b, main;
	a.instantiate();
	b.instantiate();
	main.instantiate();
	a->set_scene_unique_id("same");
	b->set_scene_unique_id("same");
	main->values["a"] = a;
	main->values["b"] = b;
	ASSERT_EQ(saver->save(main, "res://ids.res"), OK);
	EXPECT_EQ(S(a->get_scene_unique_id()), "same");
	const std::string redrawn = S(b->get_scene_unique_id());
	EXPECT_EQ(redrawn.rfind("BrBag_", 0), 0u) << redrawn;
	EXPECT_NE(MemTree::get().text("res://ids.res").find("local://" + redrawn), std::string::npos);

	// The same path draws the same IDs again.
	Ref<BrBag> c, main2;
	c.instantiate();
	main2.instantiate();
	main2->values["c"] = c;
	ASSERT_EQ(saver->save(main2, "res://again.res"), OK);
	const String first = c->get_scene_unique_id();
	c->set_scene_unique_id("");
	ASSERT_EQ(saver->save(main2, "res://again.res"), OK);
	EXPECT_EQ(S(c->get_scene_unique_id()), S(first));
}

TEST_F(BinaryResourceTest, CircularReferenceToTheSavedFileLoadsAsNull) {
	Ref<BrBag> main, inner;
	main.instantiate();
	inner.instantiate();
	main->set_path("res://circ.res");
	inner->values["back"] = main;
	main->set_sub(inner);
	ErrorCapture capture;
	ASSERT_EQ(saver->save(main, "res://circ.res"), OK);
	EXPECT_TRUE(capture.has("Circular reference to resource being saved found: 'res://' will be null next time it's loaded."));
	inner->values.clear(); // Breaks the reference cycle so both can go.
	main->set_path("");
	main.unref();
	inner.unref();
	Ref<BrBag> back = load_bag("res://circ.res");
	ASSERT_TRUE(back.is_valid());
	Ref<BrBag> sub = back->get_sub();
	ASSERT_TRUE(sub.is_valid());
	EXPECT_EQ(sub->values["back"].get_type(), Variant::NIL);
}

TEST_F(BinaryResourceTest, CacheReuseSharesCachedSubresources) {
	Ref<BrBag> inner, main;
	inner.instantiate();
	main.instantiate();
	inner->values["n"] = 1;
	main->set_sub(inner);
	ASSERT_EQ(saver->save(main, "res://c.res"), OK);
	inner.unref();
	main.unref();

	Ref<BrBag> first = load_bag("res://c.res", nullptr, ResourceFormatLoader::CACHE_MODE_REUSE);
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(S(first->get_path()), "res://c.res");
	ASSERT_TRUE(first->get_sub().is_valid());
	EXPECT_EQ(S(first->get_sub()->get_path()), "res://c.res::" + S(first->get_sub()->get_scene_unique_id()));

	Ref<BrBag> second = load_bag("res://c.res", nullptr, ResourceFormatLoader::CACHE_MODE_REUSE);
	ASSERT_TRUE(second.is_valid());
	EXPECT_EQ(second->get_sub(), first->get_sub());

	Ref<BrBag> ignored = load_bag("res://c.res", nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(ignored.is_valid());
	EXPECT_NE(ignored->get_sub(), first->get_sub());
}

TEST_F(BinaryResourceTest, UnknownClassesAndMissingResources) {
	Ref<MissingResource> mr;
	mr.instantiate();
	mr->set_original_class("GoneClass");
	mr->set_recording_properties(true);
	mr->set("speed", 3);
	mr->set_recording_properties(false);
	Ref<BrBag> main;
	main.instantiate();
	main->set_sub(mr);
	ASSERT_EQ(saver->save(main, "res://m.res"), OK);
	EXPECT_NE(MemTree::get().text("res://m.res").find("GoneClass"), std::string::npos);

	{
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(load_bag("res://m.res", &err).is_null());
		EXPECT_EQ(err, ERR_FILE_CORRUPT);
		EXPECT_TRUE(capture.has("'res://m.res': Resource of unrecognized type in file: 'GoneClass'."));
	}

	ResourceLoader::set_create_missing_resources(true);
	Error err = FAILED;
	Ref<BrBag> back = load_bag("res://m.res", &err);
	ASSERT_EQ(err, OK);
	// The placeholder is kept in the metadata instead of being set.
	EXPECT_TRUE(back->get_sub().is_null());
	const Dictionary missing = back->get_meta("_missing_resources", Dictionary());
	ASSERT_TRUE(missing.has("sub"));
	Ref<MissingResource> placeholder = missing["sub"];
	ASSERT_TRUE(placeholder.is_valid());
	EXPECT_EQ(S(placeholder->get_original_class()), "GoneClass");
	EXPECT_EQ(int(placeholder->get("speed")), 3);

	// Saved again, the metadata's value goes back in place of the property.
	ASSERT_EQ(saver->save(back, "res://m2.res"), OK);
	ResourceLoader::set_create_missing_resources(false);
	EXPECT_NE(MemTree::get().text("res://m2.res").find("GoneClass"), std::string::npos);
	EXPECT_EQ(MemTree::get().text("res://m2.res").find("_missing_resources"), std::string::npos);
}

TEST_F(BinaryResourceTest, RecordOfANonResourceClassIsRefused) {
	MemTree::get().put_bytes("res://plain.res", craft_file({}, { { "res://plain.res", craft_record("BrPlain", {}) } }));
	ErrorCapture capture;
	Error err = OK;
	EXPECT_TRUE(load_bag("res://plain.res", &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
	EXPECT_TRUE(capture.has("'res://plain.res': Resource type in resource field not a resource, type is: BrPlain."));
}

/* Hand-made files */

TEST_F(BinaryResourceTest, NodePathFlagsAndOldFormatSubname) {
	// Names: "a", "b", "c". A path with 2 names, 1 subname and the absolute flag.
	std::vector<uint8_t> np;
	put32(np, 22);
	np.push_back(2);
	np.push_back(0);
	np.push_back(1);
	np.push_back(0x80);
	put32(np, 0);
	put32(np, 1);
	put32(np, 2);
	// Format 2 reads one more subname than counted: an inline "d".
	std::vector<uint8_t> old_np = np;
	put32(old_np, 0x80000002);
	old_np.push_back('d');
	old_np.push_back(0);

	MemTree::get().put_bytes("res://np.res", craft_file({ "a", "b", "c", "v" }, { { "res://np.res", craft_record("BrBag", { { 3, np } }) } }));
	Ref<BrBag> back = load_bag("res://np.res");
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(S(String(back->values["v"])), "/a/b:c");

	MemTree::get().put_bytes("res://np2.res", craft_file({ "a", "b", "c", "v" }, { { "res://np2.res", craft_record("BrBag", { { 3, old_np } }) } }, 2));
	back = load_bag("res://np2.res");
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(S(String(back->values["v"])), "/a/b:c:d");
}

TEST_F(BinaryResourceTest, VersionLimits) {
	const struct {
		uint32_t format;
		uint32_t major;
		bool readable;
	} cases[] = { { 6, 4, true }, { 0, 4, true }, { 3, 3, true }, { 7, 4, false }, { 6, 5, false } };
	for (const auto &c : cases) {
		std::vector<uint8_t> rec;
		put32(rec, 3);
		put32(rec, 42);
		MemTree::get().put_bytes("res://v.res", craft_file({ "n" }, { { "res://v.res", craft_record("BrBag", { { 0, rec } }) } }, c.format, c.major));
		ErrorCapture capture;
		Error err = OK;
		Ref<BrBag> back = load_bag("res://v.res", &err);
		if (c.readable) {
			EXPECT_EQ(err, OK) << c.format << " " << c.major;
			ASSERT_TRUE(back.is_valid());
			EXPECT_EQ(int(back->values["n"]), 42);
		} else {
			EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);
			EXPECT_TRUE(back.is_null());
			EXPECT_TRUE(capture.has(S(vformat("File 'res://v.res' can't be loaded, as it uses a format version (%d) or engine version (%d.5) which are not supported by your engine version (4.5).", (int64_t)c.format, (int64_t)c.major))));
			EXPECT_EQ(S(loader->get_resource_type("res://v.res")), "");
		}
	}
}

TEST_F(BinaryResourceTest, SixtyFourBitRealsAreNarrowed) {
	std::vector<uint8_t> v2;
	put32(v2, 10);
	double x = 1.5, y = -2.25;
	uint64_t bits;
	memcpy(&bits, &x, 8);
	put64(v2, bits);
	memcpy(&bits, &y, 8);
	put64(v2, bits);
	std::vector<uint8_t> color;
	put32(color, 20);
	const float comps[4] = { 0.25f, 0.5f, 0.75f, 1.0f };
	for (float c : comps) {
		uint32_t fb;
		memcpy(&fb, &c, 4);
		put32(color, fb);
	}
	MemTree::get().put_bytes("res://r64.res", craft_file({ "v", "c" }, { { "res://r64.res", craft_record("BrBag", { { 0, v2 }, { 1, color } }) } }, 6, 4, 3 | 4));
	Ref<BrBag> back = load_bag("res://r64.res");
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(Vector2(back->values["v"]), Vector2(1.5, -2.25));
	EXPECT_EQ(Color(back->values["c"]), Color(0.25, 0.5, 0.75, 1));
}

TEST_F(BinaryResourceTest, ReferenceToALaterEntryLoadsAsNull) {
	std::vector<uint8_t> ref;
	put32(ref, 24);
	put32(ref, 2);
	put32(ref, 1); // The main resource itself: not loaded yet.
	MemTree::get().put_bytes("res://late.res", craft_file({ "r" }, { { "local://x", craft_record("BrBag", { { 0, ref } }) }, { "res://late.res", craft_record("BrBag", {}) } }));
	ErrorCapture capture;
	Error err = FAILED;
	Ref<BrBag> back = load_bag("res://late.res", &err);
	EXPECT_EQ(err, OK);
	EXPECT_TRUE(capture.has("Couldn't load resource (no cache): res://late.res."));
}

// A record that refers to itself, directly or from inside a container, would keep itself
// alive: the reference is left null and everything loaded goes with its last user.
TEST_F(BinaryResourceTest, SelfReferenceLoadsAsNullAndLeavesNothingAlive) {
	std::vector<uint8_t> self;
	put32(self, 24);
	put32(self, 2);
	put32(self, 0); // The first record, the one being read.
	std::vector<uint8_t> in_array;
	put32(in_array, 30);
	put32(in_array, 1);
	in_array.insert(in_array.end(), self.begin(), self.end());
	std::vector<uint8_t> sub;
	put32(sub, 24);
	put32(sub, 2);
	put32(sub, 0);

	const struct {
		const char *name;
		std::vector<uint8_t> value;
	} cases[] = { { "direct", self }, { "in an array", in_array } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		MemTree::get().put_bytes("res://self.res", craft_file({ "me", "sub" }, { { "local://a", craft_record("BrCounted", { { 0, c.value } }) }, { "res://self.res", craft_record("BrCounted", { { 1, sub } }) } }));
		for (ResourceFormatLoader::CacheMode mode : { ResourceFormatLoader::CACHE_MODE_IGNORE, ResourceFormatLoader::CACHE_MODE_REUSE, ResourceFormatLoader::CACHE_MODE_REPLACE }) {
			SCOPED_TRACE(mode);
			for (int i = 0; i < 3; i++) {
				ErrorCapture capture;
				Error err = FAILED;
				Ref<BrBag> back = load_bag("res://self.res", &err, mode);
				ASSERT_EQ(err, OK);
				ASSERT_TRUE(back.is_valid());
				Ref<BrBag> inner = back->get_sub();
				ASSERT_TRUE(inner.is_valid());
				const Variant me = inner->values["me"];
				EXPECT_TRUE(me.get_type() == Variant::NIL || (me.get_type() == Variant::ARRAY && Array(me)[0].get_type() == Variant::NIL));
				EXPECT_TRUE(capture.has("Resource refers to itself, the reference is left null: res://self.res::a."));
			}
			EXPECT_EQ(BrCounted::alive, 0);
		}
	}
}

TEST_F(BinaryResourceTest, BrokenRecordsAreRefusedWithTheirReports) {
	struct Case {
		const char *what;
		std::vector<uint8_t> value;
		Error error;
		const char *report;
	};
	std::vector<Case> cases;
	{
		std::vector<uint8_t> v;
		put32(v, 6); // A tag outside the table.
		cases.push_back({ "bad tag", v, ERR_FILE_CORRUPT, "Method/function failed. Returning: ERR_FILE_CORRUPT" });
	}
	{
		std::vector<uint8_t> v;
		put32(v, 24);
		put32(v, 9); // An object kind outside the table.
		cases.push_back({ "bad kind", v, ERR_FILE_CORRUPT, "Method/function failed. Returning: ERR_FILE_CORRUPT" });
	}
	{
		std::vector<uint8_t> v;
		put32(v, 24);
		put32(v, 2);
		put32(v, 0xFFFFFFFF);
		cases.push_back({ "internal index", v, ERR_PARSE_ERROR, "Index (int)index = -1 is out of bounds (internal_resources.size() = 1)." });
	}
	{
		std::vector<uint8_t> v;
		put32(v, 30);
		put32(v, 1);
		put32(v, 7); // A bad element.
		cases.push_back({ "array element", v, ERR_FILE_CORRUPT, "Error when trying to parse Variant." });
	}
	{
		std::vector<uint8_t> v;
		put32(v, 34);
		put32(v, 0x40000000); // More strings than the file can hold.
		cases.push_back({ "string array count", v, ERR_FILE_CORRUPT, "Method/function failed. Returning: ERR_FILE_CORRUPT" });
	}
	{
		std::vector<uint8_t> v;
		put32(v, 5);
		put32(v, 0x90000000); // A negative string length.
		cases.push_back({ "string length", v, ERR_FILE_CORRUPT, "Method/function failed. Returning: ERR_FILE_CORRUPT" });
	}
	{
		std::vector<uint8_t> v;
		put32(v, 31);
		put32(v, 0xFFFFFFF0);
		cases.push_back({ "byte count", v, ERR_FILE_CORRUPT, "Method/function failed. Returning: ERR_FILE_CORRUPT" });
	}
	{
		std::vector<uint8_t> v;
		put32(v, 22);
		v.push_back(1);
		v.push_back(0);
		v.push_back(0);
		v.push_back(0);
		put32(v, 77); // A string-table index past the table.
		cases.push_back({ "name index", v, ERR_FILE_CORRUPT, "Method/function failed. Returning: ERR_FILE_CORRUPT" });
	}
	{
		std::vector<uint8_t> v;
		for (int i = 0; i < 1000; i++) {
			put32(v, 30);
			put32(v, 1);
		}
		put32(v, 1);
		cases.push_back({ "deep nesting", v, ERR_FILE_CORRUPT, "Method/function failed. Returning: ERR_FILE_CORRUPT" });
	}
	for (const Case &c : cases) {
		MemTree::get().put_bytes("res://bad.res", craft_file({ "p" }, { { "res://bad.res", craft_record("BrBag", { { 0, c.value } }) } }));
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(load_bag("res://bad.res", &err).is_null()) << c.what;
		EXPECT_EQ(err, c.error) << c.what;
		EXPECT_TRUE(capture.has(c.report)) << c.what << ": " << (capture.empty() ? "" : capture.last().error + " / " + capture.last().message);
	}

	// An empty property name and an external index outside the table.
	MemTree::get().put_bytes("res://bad.res", craft_file({ "" }, { { "res://bad.res", craft_record("BrBag", { { 0, { 1, 0, 0, 0 } } }) } }));
	{
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(load_bag("res://bad.res", &err).is_null());
		EXPECT_EQ(err, ERR_FILE_CORRUPT);
	}
	std::vector<uint8_t> ext;
	put32(ext, 24);
	put32(ext, 3);
	put32(ext, 5);
	MemTree::get().put_bytes("res://bad.res", craft_file({ "p" }, { { "res://bad.res", craft_record("BrBag", { { 0, ext } }) } }));
	ErrorCapture capture;
	Error err = FAILED;
	Ref<BrBag> back = load_bag("res://bad.res", &err);
	EXPECT_EQ(err, OK);
	EXPECT_TRUE(capture.has("Broken external resource! (index out of size)"));
}

TEST_F(BinaryResourceTest, HeaderFailures) {
	{
		MemTree::get().put("res://x.res", "JUNKJUNKJUNK");
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(load_bag("res://x.res", &err).is_null());
		EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, "Unrecognized binary resource file: 'res://x.res'.");
	}
	{
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(load_bag("res://absent.res", &err).is_null());
		EXPECT_EQ(err, ERR_FILE_CANT_OPEN);
		EXPECT_EQ(capture.last().message, "Cannot open file 'res://absent.res'.");
		EXPECT_EQ(capture.last().error, "Condition \"err != OK\" is true. Returning: Ref<Resource>()");
	}
	{
		// A string table claiming four billion entries.
		std::vector<uint8_t> b = craft_file({}, {});
		b.resize(b.size() - 4 - 12); // Drop the end magic and the three empty tables.
		put32(b, 0xFFFFFFFF);
		MemTree::get().put_bytes("res://huge.res", b);
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(load_bag("res://huge.res", &err).is_null());
		EXPECT_EQ(err, ERR_FILE_CORRUPT);
		EXPECT_EQ(capture.last().message, "Premature end of file (EOF): 'res://huge.res'.");
	}
	{
		// No internal entries at all.
		MemTree::get().put_bytes("res://none.res", craft_file({}, {}));
		Error err = OK;
		EXPECT_TRUE(load_bag("res://none.res", &err).is_null());
		EXPECT_EQ(err, ERR_FILE_EOF);
	}
}

TEST_F(BinaryResourceTest, EveryTruncationAndByteFlipFailsSafely) {
	Ref<BrBag> inner, bag;
	inner.instantiate();
	bag.instantiate();
	inner->values["s"] = "text";
	bag->set_sub(inner);
	bag->values["a"] = Array({ 1, "two", Vector3(1, 2, 3), PackedByteArray({ 1, 2, 3 }) });
	bag->values["np"] = NodePath("a/b:c");
	for (uint32_t flags : { 0u, (uint32_t)ResourceSaver::FLAG_COMPRESS }) {
		ASSERT_EQ(saver->save(bag, "res://full.res", flags), OK);
		const std::vector<uint8_t> full = MemTree::get().bytes("res://full.res");
		ErrorCapture capture; // Reports are expected; crashes and over-reads are not.
		// The last 8 bytes hold end markers that are never read.
		for (size_t len = 0; len + 8 < full.size(); len++) {
			MemTree::get().put_bytes("res://cut.res", std::vector<uint8_t>(full.begin(), full.begin() + len));
			Error err = OK;
			EXPECT_TRUE(load_bag("res://cut.res", &err).is_null()) << len;
			EXPECT_NE(err, OK) << len << " of " << full.size() << " flags " << flags;
		}
		for (size_t at = 0; at < full.size(); at++) {
			std::vector<uint8_t> bytes = full;
			bytes[at] ^= 0xA5;
			MemTree::get().put_bytes("res://flip.res", bytes);
			load_bag("res://flip.res");
			loader->get_resource_uid("res://flip.res");
			List<String> deps;
			loader->get_dependencies("res://flip.res", &deps);
		}
	}
}

/* Header queries */

TEST_F(BinaryResourceTest, UidIsStoredAndRewrittenInPlace) {
	Ref<BrBag> bag;
	bag.instantiate();
	bag->values["n"] = 5;
	for (uint32_t flags : { 0u, (uint32_t)ResourceSaver::FLAG_COMPRESS }) {
		ASSERT_EQ(saver->save(bag, "res://u.res", flags), OK);
		EXPECT_EQ(loader->get_resource_uid("res://u.res"), -1); // No identifier provider in the run-time.
		const std::vector<uint8_t> before = MemTree::get().bytes("res://u.res");

		ASSERT_EQ(saver->set_uid("res://u.res", 0x1234567890LL), OK);
		EXPECT_FALSE(MemTree::get().has("res://u.res.uidren"));
		EXPECT_EQ(loader->get_resource_uid("res://u.res"), 0x1234567890LL);
		Ref<BrBag> back = load_bag("res://u.res");
		ASSERT_TRUE(back.is_valid());
		EXPECT_EQ(int(back->values["n"]), 5);
		if (flags == 0) {
			// Only the UID words changed.
			const std::vector<uint8_t> after = MemTree::get().bytes("res://u.res");
			ASSERT_EQ(after.size(), before.size());
			const size_t uid_at = 4 + 8 + 12 + 4 + 6 + 8 + 4;
			EXPECT_TRUE(std::equal(before.begin(), before.begin() + uid_at, after.begin()));
			EXPECT_TRUE(std::equal(before.begin() + uid_at + 8, before.end(), after.begin() + uid_at + 8));
		}
	}
	// A file without the UID flag gains it.
	std::vector<uint8_t> rec;
	MemTree::get().put_bytes("res://nf.res", craft_file({}, { { "res://nf.res", craft_record("BrBag", {}) } }, 6, 4, 1));
	EXPECT_EQ(loader->get_resource_uid("res://nf.res"), -1);
	ASSERT_EQ(saver->set_uid("res://nf.res", 77), OK);
	EXPECT_EQ(loader->get_resource_uid("res://nf.res"), 77);

	MemTree::get().put("res://junk.res", "NOPE....");
	EXPECT_EQ(saver->set_uid("res://junk.res", 1), ERR_FILE_UNRECOGNIZED);
	ErrorCapture capture;
	EXPECT_EQ(saver->set_uid("res://absent.res", 1), ERR_CANT_OPEN);
	EXPECT_EQ(capture.last().message, "Cannot open file 'res://absent.res'.");
	MemTree::get().put_bytes("res://old.res", craft_file({}, { { "res://old.res", craft_record("BrBag", {}) } }, 0));
	EXPECT_EQ(saver->set_uid("res://old.res", 1), ERR_UNAVAILABLE);
	EXPECT_TRUE(capture.has("This file is old, so it does not support UIDs, opening and resaving 'res://old.res'."));
	EXPECT_FALSE(MemTree::get().has("res://old.res.uidren"));
}

TEST_F(BinaryResourceTest, RenameDependenciesRewritesPathsAndShiftsOffsets) {
	Ref<BrBag> ext;
	ext.instantiate();
	ext->values["who"] = "old";
	ASSERT_EQ(saver->save(ext, "res://p/old.res"), OK);
	ext->set_path("res://p/old.res");
	Ref<BrBag> ext2;
	ext2.instantiate();
	ext2->values["who"] = "moved";
	ASSERT_EQ(saver->save(ext2, "res://p/much/longer/new_place.res"), OK);

	Ref<BrBag> inner, main;
	inner.instantiate();
	main.instantiate();
	inner->values["ext"] = ext;
	main->set_sub(inner);
	main->values["x"] = 11;
	ASSERT_EQ(saver->save(main, "res://p/main.res", ResourceSaver::FLAG_RELATIVE_PATHS), OK);
	ext.unref();
	main.unref();
	inner.unref();

	HashMap<String, String> map;
	map["res://p/old.res"] = "res://p/much/longer/new_place.res";
	ASSERT_EQ(loader->rename_dependencies("res://p/main.res", map), OK);
	EXPECT_FALSE(MemTree::get().has("res://p/main.res.depren"));

	List<String> deps;
	loader->get_dependencies("res://p/main.res", &deps);
	ASSERT_EQ(deps.size(), 1);
	EXPECT_EQ(S(deps.front()->get()), "much/longer/new_place.res"); // Still relative.

	Error err = FAILED;
	Ref<BrBag> back = load_bag("res://p/main.res", &err);
	ASSERT_EQ(err, OK); // Offsets were shifted, or the records would not read.
	EXPECT_EQ(int(back->values["x"]), 11);
	Ref<BrBag> sub = back->get_sub();
	ASSERT_TRUE(sub.is_valid());
	Ref<BrBag> moved = sub->values["ext"];
	ASSERT_TRUE(moved.is_valid());
	EXPECT_EQ(S(moved->values["who"]), "moved");

	ErrorCapture capture;
	MemTree::get().put("res://junk.res", "NOPE....");
	EXPECT_EQ(loader->rename_dependencies("res://junk.res", map), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(capture.last().message, "Unrecognized binary resource file 'res://'.");
}

TEST_F(BinaryResourceTest, ExtensionsAndTypes) {
	List<String> exts;
	loader->get_recognized_extensions(&exts);
	EXPECT_NE(exts.find("res"), nullptr);
	exts.clear();
	loader->get_recognized_extensions_for_type("ZVExtension", &exts);
	EXPECT_TRUE(exts.is_empty());
	EXPECT_TRUE(loader->handles_type("Anything"));

	Ref<BrText> text;
	text.instantiate();
	exts.clear();
	saver->get_recognized_extensions(text, &exts);
	ASSERT_EQ(exts.size(), 2);
	EXPECT_EQ(S(exts.front()->get()), "tres");
	EXPECT_EQ(S(exts.back()->get()), "res");
	Ref<BrBag> bag;
	bag.instantiate();
	exts.clear();
	saver->get_recognized_extensions(bag, &exts);
	ASSERT_EQ(exts.size(), 1);
	EXPECT_EQ(S(exts.front()->get()), "res");

	bag->set_sub(text);
	ASSERT_EQ(saver->save(bag, "res://cls.res"), OK);
	HashSet<StringName> classes;
	loader->get_classes_used("res://cls.res", &classes);
	EXPECT_TRUE(classes.has("BrBag"));
	EXPECT_TRUE(classes.has("BrText"));
	EXPECT_EQ(S(loader->get_resource_script_class("res://cls.res")), "");
	EXPECT_EQ(S(loader->get_resource_type("res://absent.res")), "");
}

TEST_F(BinaryResourceTest, LoadsThroughTheRegistryWithProgress) {
	Ref<BrBag> bag;
	bag.instantiate();
	bag->values["n"] = 3;
	ASSERT_EQ(ResourceSaver::save(bag, "res://reg.res"), OK);
	float progress = 0;
	Error err = FAILED;
	Ref<Resource> r = loader->load("res://reg.res", "", &err, false, &progress, ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(r.is_valid());
	EXPECT_EQ(progress, 1.0f);
	Ref<Resource> via_registry = ResourceLoader::load("res://reg.res", "", ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(via_registry.is_valid());
	EXPECT_EQ(int(via_registry->get("n")), 3);
}

TEST_F(BinaryResourceTest, SubresourcePathsAndBundling) {
	Ref<BrBag> inner, main;
	inner.instantiate();
	main.instantiate();
	main->set_sub(inner);
	ASSERT_EQ(saver->save(main, "res://rp.res", ResourceSaver::FLAG_REPLACE_SUBRESOURCE_PATHS), OK);
	EXPECT_EQ(S(inner->get_path()), "res://rp.res::" + S(inner->get_scene_unique_id()));
	inner->set_path("");

	// Bundled, a resource with a file of its own is stored inside and found by its path.
	Ref<BrBag> ext;
	ext.instantiate();
	ext->values["who"] = "bundled";
	ext->set_path("res://elsewhere.res"); // Never saved: only the bundle holds it.
	main->set_sub(ext);
	main->values["again"] = ext;
	ASSERT_EQ(saver->save(main, "res://bundle.res", ResourceSaver::FLAG_BUNDLE_RESOURCES), OK);
	List<String> deps;
	loader->get_dependencies("res://bundle.res", &deps);
	EXPECT_TRUE(deps.is_empty());
	ext->set_path("");
	Error err = FAILED;
	Ref<BrBag> back = load_bag("res://bundle.res", &err);
	ASSERT_EQ(err, OK);
	Ref<BrBag> sub = back->get_sub();
	ASSERT_TRUE(sub.is_valid());
	EXPECT_EQ(S(sub->values["who"]), "bundled");
	EXPECT_EQ(Ref<BrBag>(back->values["again"]), sub);
}

} // namespace
