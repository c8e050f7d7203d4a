#include "core/io/missing_resource.h"
#include "core/io/resource.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/os/thread.h"

#include "test_error_capture.h"
#include "tests/core/io/test_resource_fs.h"
#include "tests/core/os/test_os_double.h"

#include <gtest/gtest.h>

#include <string>

using resource_test::S;

namespace {

// A resource with a value, sub-resources in plain and forced-copy properties, and
// containers, to watch copies and resets.
class RtItem : public Resource {
	ZVCLASS(RtItem, Resource);

public:
	int value = 0;
	Ref<Resource> sub;
	Ref<Resource> sub2;
	Ref<Resource> always;
	Ref<Resource> never;
	Array list;
	Dictionary dict;
	int resets = 0;
	int path_changes = 0;

	void set_value(int p_value) {
		value = p_value;
		emit_changed();
	}
	int get_value() const { return value; }
	void set_sub(const Ref<Resource> &p_sub) { sub = p_sub; }
	Ref<Resource> get_sub() const { return sub; }
	void set_sub2(const Ref<Resource> &p_sub) { sub2 = p_sub; }
	Ref<Resource> get_sub2() const { return sub2; }
	void set_always(const Ref<Resource> &p_sub) { always = p_sub; }
	Ref<Resource> get_always() const { return always; }
	void set_never(const Ref<Resource> &p_sub) { never = p_sub; }
	Ref<Resource> get_never() const { return never; }
	void set_list(const Array &p_list) { list = p_list; }
	Array get_list() const { return list; }
	void set_dict(const Dictionary &p_dict) { dict = p_dict; }
	Dictionary get_dict() const { return dict; }

	void reset_state() override { resets++; }
	void path_changed() override { path_changes++; }

protected:
	static void _bind_methods() {
		const StringName cls = get_class_static();
		ClassDB::bind_method(D_METHOD("set_value"), &RtItem::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &RtItem::get_value);
		ClassDB::bind_method(D_METHOD("set_sub"), &RtItem::set_sub);
		ClassDB::bind_method(D_METHOD("get_sub"), &RtItem::get_sub);
		ClassDB::bind_method(D_METHOD("set_sub2"), &RtItem::set_sub2);
		ClassDB::bind_method(D_METHOD("get_sub2"), &RtItem::get_sub2);
		ClassDB::bind_method(D_METHOD("set_always"), &RtItem::set_always);
		ClassDB::bind_method(D_METHOD("get_always"), &RtItem::get_always);
		ClassDB::bind_method(D_METHOD("set_never"), &RtItem::set_never);
		ClassDB::bind_method(D_METHOD("get_never"), &RtItem::get_never);
		ClassDB::bind_method(D_METHOD("set_list"), &RtItem::set_list);
		ClassDB::bind_method(D_METHOD("get_list"), &RtItem::get_list);
		ClassDB::bind_method(D_METHOD("set_dict"), &RtItem::set_dict);
		ClassDB::bind_method(D_METHOD("get_dict"), &RtItem::get_dict);
		ClassDB::add_property(cls, PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
		ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "sub", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), "set_sub", "get_sub");
		ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "sub2", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), "set_sub2", "get_sub2");
		ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "always", PROPERTY_HINT_RESOURCE_TYPE, "Resource", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_ALWAYS_DUPLICATE), "set_always", "get_always");
		ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "never", PROPERTY_HINT_RESOURCE_TYPE, "Resource", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NEVER_DUPLICATE), "set_never", "get_never");
		ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "list"), "set_list", "get_list");
		ClassDB::add_property(cls, PropertyInfo(Variant::DICTIONARY, "dict"), "set_dict", "get_dict");
	}
};

class RtOther : public Resource {
	ZVCLASS(RtOther, Resource);

protected:
	static void _bind_methods() {}
};

// Looks itself up in the cache while being destroyed: its count is already zero, so
// the entry is stale.
struct StaleProbeResult {
	bool ref_null = false;
	bool has = true;
	int entries_after = -1;
};
StaleProbeResult stale_probe;

class RtStaleProbe : public Resource {
	ZVCLASS(RtStaleProbe, Resource);

protected:
	static void _bind_methods() {}

public:
	~RtStaleProbe() {
		const String path = get_path();
		stale_probe.ref_null = ResourceCache::get_ref(path).is_null();
		stale_probe.has = ResourceCache::has(path);
		stale_probe.entries_after = ResourceCache::entry_count();
	}
};

void register_classes() {
	static bool done = false;
	if (!done) {
		done = true;
		ClassDB::register_class<Resource>();
		ClassDB::register_class<RtItem>();
		ClassDB::register_class<RtOther>();
		ClassDB::register_class<MissingResource>();
	}
}

Ref<RtItem> make_item(int p_value = 0) {
	Ref<RtItem> r;
	r.instantiate();
	r->value = p_value;
	return r;
}

class ChangeCounter : public Object {
public:
	int count = 0;
	void on_changed() { count++; }
};

// Owns a counter object for the scope of a test.
struct CounterHolder {
	ChangeCounter *counter = memnew(ChangeCounter);
	~CounterHolder() { memdelete(counter); }
};

class ResourceTest : public ::testing::Test {
protected:
	void SetUp() override {
		register_classes();
		if (!Thread::is_main_thread()) {
			Thread::adopt_main_thread();
		}
	}
};

/* Path and cache */

TEST_F(ResourceTest, SetPathEntersCacheAndSamePathRunsNoHook) {
	Ref<RtItem> a = make_item();
	a->set_path("res://a.rt");
	EXPECT_EQ(a->path_changes, 1);
	EXPECT_EQ(ResourceCache::get_ref("res://a.rt"), a);
	EXPECT_TRUE(ResourceCache::has("res://a.rt"));

	a->set_path("res://a.rt");
	EXPECT_EQ(a->path_changes, 1);

	// Empty path: the entry goes, the hook runs.
	a->set_path("");
	EXPECT_EQ(a->path_changes, 2);
	EXPECT_TRUE(a->get_path().is_empty());
	EXPECT_FALSE(ResourceCache::has("res://a.rt"));
}

TEST_F(ResourceTest, PathHeldByAnotherResourceIsRefusedUnlessTakenOver) {
	Ref<RtItem> a = make_item();
	Ref<RtItem> b = make_item();
	a->set_path("res://shared.rt");
	b->set_path("res://b.rt");
	{
		ErrorCapture capture;
		b->set_path("res://shared.rt");
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Method/function failed.");
		EXPECT_EQ(capture.last().message, "Another resource is loaded from path 'res://shared.rt' (possible cyclic resource inclusion).");
	}
	// The refused resource lost its old path; the holder keeps the path.
	EXPECT_TRUE(b->get_path().is_empty());
	EXPECT_FALSE(ResourceCache::has("res://b.rt"));
	EXPECT_EQ(b->path_changes, 1);
	EXPECT_EQ(ResourceCache::get_ref("res://shared.rt"), a);

	b->take_over_path("res://shared.rt");
	EXPECT_TRUE(a->get_path().is_empty());
	EXPECT_EQ(b->get_path(), "res://shared.rt");
	EXPECT_EQ(ResourceCache::get_ref("res://shared.rt"), b);
}

TEST_F(ResourceTest, FreedResourceLeavesTheCache) {
	const int before = ResourceCache::entry_count();
	{
		Ref<RtItem> a = make_item();
		a->set_path("res://gone.rt");
		EXPECT_EQ(ResourceCache::entry_count(), before + 1);
	}
	EXPECT_EQ(ResourceCache::entry_count(), before);
	EXPECT_TRUE(ResourceCache::get_ref("res://gone.rt").is_null());
}

TEST_F(ResourceTest, StaleEntryIsNeverReturned) {
	const int before = ResourceCache::entry_count();
	{
		Ref<RtStaleProbe> probe;
		probe.instantiate();
		probe->set_path("res://stale.rt");
	}
	EXPECT_TRUE(stale_probe.ref_null);
	EXPECT_FALSE(stale_probe.has);
	EXPECT_EQ(stale_probe.entries_after, before); // The lookup dropped the entry.
	EXPECT_EQ(ResourceCache::entry_count(), before);
}

TEST_F(ResourceTest, DestructorKeepsEntryOfTheCachedNamesake) {
	Ref<RtItem> cached = make_item();
	cached->set_path("res://same.rt");
	{
		Ref<RtItem> uncached = make_item();
		uncached->set_path_cache("res://same.rt"); // Carries the path without the cache.
		EXPECT_EQ(uncached->get_path(), "res://same.rt");
	}
	EXPECT_EQ(ResourceCache::get_ref("res://same.rt"), cached);
}

TEST_F(ResourceTest, ListEntriesGivesLiveResourcesInInsertionOrder) {
	Ref<RtItem> a = make_item();
	Ref<RtItem> b = make_item();
	a->set_path("res://list_a.rt");
	b->set_path("res://list_b.rt");
	List<Ref<Resource>> entries;
	ResourceCache::list_entries(&entries);
	int ia = -1, ib = -1, i = 0;
	for (const Ref<Resource> &r : entries) {
		if (r == a) {
			ia = i;
		}
		if (r == b) {
			ib = i;
		}
		i++;
	}
	ASSERT_GE(ia, 0);
	ASSERT_GE(ib, 0);
	EXPECT_LT(ia, ib);
}

TEST_F(ResourceTest, ClearReportsResourcesStillInUse) {
	TestOS os;
	Ref<RtItem> a = make_item();
	Ref<RtItem> b = make_item();
	// Only these two stay cached for the check; the cache is emptied at the end anyway.
	List<Ref<Resource>> others;
	ResourceCache::list_entries(&others);
	ASSERT_TRUE(others.is_empty());
	a->set_path("res://left_a.rt");
	b->set_path("res://left_b.rt");

	{
		ErrorCapture capture;
		ResourceCache::clear();
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "2 resources still in use at exit (run with --verbose for details).");
	}
	EXPECT_EQ(ResourceCache::entry_count(), 0);

	a->set_path_cache("");
	b->set_path_cache("");
	a->set_path("res://left_a.rt");
	b->set_path("res://left_b.rt");
	os.set_stdout_verbose(true);
	CaptureLogger *log = os.capture();
	{
		ErrorCapture capture;
		ResourceCache::clear();
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "2 resources still in use at exit.");
	}
	EXPECT_NE(log->out.find("Resource still in use: res://left_a.rt (RtItem)\nResource still in use: res://left_b.rt (RtItem)\n"), std::string::npos);
	a->set_path_cache("");
	b->set_path_cache("");
}

TEST_F(ResourceTest, IsBuiltIn) {
	struct Case {
		const char *path;
		bool built_in;
	};
	const Case cases[] = {
		{ "", true },
		{ "res://scene.rt::1", true },
		{ "local://3", true },
		{ "res://file.rt", false },
	};
	for (const Case &c : cases) {
		Ref<RtItem> r = make_item();
		r->set_path_cache(c.path);
		EXPECT_EQ(r->is_built_in(), c.built_in) << c.path;
	}
}

/* Changed signal and copying */

TEST_F(ResourceTest, CopyFromSameClassEmitsChangedOnceAndResets) {
	Ref<RtItem> src = make_item(7);
	src->set_name("source");
	src->set_path("res://copy_src.rt");
	Ref<RtItem> dst = make_item(1);
	CounterHolder holder;
	ChangeCounter &counter = *holder.counter;
	dst->connect_changed(callable_mp(holder.counter, &ChangeCounter::on_changed));

	EXPECT_EQ(dst->copy_from(src), OK);
	EXPECT_EQ(dst->resets, 1);
	EXPECT_EQ(dst->value, 7);
	EXPECT_EQ(dst->get_name(), "source");
	EXPECT_TRUE(dst->get_path().is_empty()); // The path is never copied.
	// Both "value" and "resource_name" asked for an emission; one comes out.
	EXPECT_EQ(counter.count, 1);
}

TEST_F(ResourceTest, CopyFromOtherClassOrNullChangesNothing) {
	Ref<RtItem> dst = make_item(3);
	Ref<RtOther> other;
	other.instantiate();
	{
		ErrorCapture capture;
		EXPECT_EQ(dst->copy_from(other), ERR_INVALID_PARAMETER);
		EXPECT_TRUE(capture.empty());
	}
	EXPECT_EQ(dst->resets, 0);
	EXPECT_EQ(dst->value, 3);

	ErrorCapture capture;
	EXPECT_EQ(dst->copy_from(Ref<Resource>()), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_resource.is_null()\" is true. Returning: ERR_INVALID_PARAMETER");
}

TEST_F(ResourceTest, ConnectChangedIsIdempotentUnlessReferenceCounted) {
	Ref<RtItem> r = make_item();
	CounterHolder holder;
	ChangeCounter &counter = *holder.counter;
	const Callable c = callable_mp(holder.counter, &ChangeCounter::on_changed);
	r->connect_changed(c);
	r->connect_changed(c);
	r->emit_changed();
	EXPECT_EQ(counter.count, 1);
	r->disconnect_changed(c);
	r->disconnect_changed(c); // Not connected: nothing happens.
	r->emit_changed();
	EXPECT_EQ(counter.count, 1);
}

/* Scene-unique identifiers */

TEST_F(ResourceTest, GeneratedSceneIdsUseTheThirtyFourLetterAlphabet) {
	for (int i = 0; i < 200; i++) {
		const std::string id = S(Resource::generate_scene_unique_id());
		ASSERT_EQ(id.size(), 5u);
		for (char c : id) {
			EXPECT_TRUE((c >= 'a' && c <= 'y') || (c >= '0' && c <= '8')) << id;
		}
	}
}

TEST_F(ResourceTest, SeededGeneratorRepeatsItsSequence) {
	Resource::seed_scene_id_generator(12345);
	const String a1 = Resource::generate_scene_unique_id();
	const String a2 = Resource::generate_scene_unique_id();
	Resource::seed_scene_id_generator(12345);
	EXPECT_EQ(Resource::generate_scene_unique_id(), a1);
	EXPECT_EQ(Resource::generate_scene_unique_id(), a2);
	Resource::seed_scene_id_generator(0);
}

TEST_F(ResourceTest, SetSceneUniqueIdValidates) {
	struct Case {
		const char *id;
		bool valid;
	};
	const Case cases[] = { { "abc_12", true }, { "", true }, { "a-b", false }, { "a b", false }, { "é", false } };
	for (const Case &c : cases) {
		Ref<RtItem> r = make_item();
		ErrorCapture capture;
		r->set_scene_unique_id(String::utf8(c.id));
		if (c.valid) {
			EXPECT_TRUE(capture.empty()) << c.id;
			EXPECT_EQ(r->get_scene_unique_id(), String::utf8(c.id));
		} else {
			ASSERT_EQ(capture.count(), 1u) << c.id;
			EXPECT_EQ(capture.last().error, "Condition \"!is_valid\" is true.");
			EXPECT_EQ(capture.last().message, "The scene unique ID must contain only letters, numbers, and underscores.");
			EXPECT_EQ(r->get_scene_unique_id().length(), 5) << c.id;
		}
	}
}

/* Duplication */

struct DupCase {
	const char *name;
	int mode; // -1: duplicate(false); -2: duplicate(true); else duplicate_deep(mode).
	bool internal_copied;
	bool file_copied;
};

class ResourceDuplicationTest : public ResourceTest, public ::testing::WithParamInterface<DupCase> {};

TEST_P(ResourceDuplicationTest, SubResourcesFollowTheMode) {
	const DupCase c = GetParam();
	Ref<RtItem> internal = make_item(1);
	Ref<RtItem> in_file = make_item(2);
	in_file->set_path("res://dup_file.rt");
	Ref<RtItem> forced = make_item(3);
	Ref<RtItem> kept = make_item(4);

	Ref<RtItem> src = make_item(10);
	src->set_name("n");
	src->set_local_to_scene(true);
	src->set_path("res://dup_src.rt");
	src->sub = internal;
	src->sub2 = in_file;
	src->always = forced;
	src->never = kept;

	Ref<Resource> copy_base;
	if (c.mode == -1) {
		copy_base = src->duplicate(false);
	} else if (c.mode == -2) {
		copy_base = src->duplicate(true);
	} else {
		copy_base = src->duplicate_deep((Resource::DeepDuplicateMode)c.mode);
	}
	Ref<RtItem> copy = copy_base;
	ASSERT_TRUE(copy.is_valid());
	EXPECT_NE(copy, src);
	EXPECT_EQ(copy->value, 10);
	EXPECT_EQ(copy->get_name(), "n");
	EXPECT_TRUE(copy->is_local_to_scene());
	EXPECT_TRUE(copy->get_path().is_empty());

	EXPECT_EQ(copy->sub != internal, c.internal_copied);
	EXPECT_EQ(copy->sub2 != in_file, c.file_copied);
	EXPECT_NE(copy->always, forced); // Always copied.
	EXPECT_EQ(copy->never, kept); // Never copied.
	if (c.internal_copied) {
		EXPECT_EQ(Ref<RtItem>(copy->sub)->value, 1);
	}
}

INSTANTIATE_TEST_SUITE_P(Modes, ResourceDuplicationTest,
		::testing::Values(
				DupCase{ "shallow", -1, false, false },
				DupCase{ "deep", -2, true, false },
				DupCase{ "deep_none", Resource::DEEP_DUPLICATE_NONE, false, false },
				DupCase{ "deep_internal", Resource::DEEP_DUPLICATE_INTERNAL, true, false },
				DupCase{ "deep_all", Resource::DEEP_DUPLICATE_ALL, true, true }),
		[](const ::testing::TestParamInfo<DupCase> &p_info) { return std::string(p_info.param.name); });

TEST_F(ResourceTest, DuplicationClosesCyclesAndCopiesSharedOnce) {
	Ref<RtItem> src = make_item(1);
	Ref<RtItem> child = make_item(2);
	src->sub = child;
	src->sub2 = child; // Reached twice.
	child->sub = src; // Refers back.

	Ref<RtItem> copy = src->duplicate(true);
	ASSERT_TRUE(copy.is_valid());
	Ref<RtItem> csub = copy->sub;
	ASSERT_TRUE(csub.is_valid());
	EXPECT_NE(csub, child);
	EXPECT_EQ(copy->sub2, copy->sub);
	EXPECT_EQ(csub->sub, copy);

	// Break the cycles so both pairs can be freed.
	child->sub.unref();
	csub->sub.unref();
}

TEST_F(ResourceTest, ContainersAreSharedShallowAndCopiedDeep) {
	Ref<RtItem> src = make_item();
	Ref<RtItem> inner = make_item(5);
	Array list;
	list.push_back(inner);
	src->list = list;
	Dictionary dict;
	dict["k"] = inner;
	src->dict = dict;

	Ref<RtItem> shallow = src->duplicate(false);
	EXPECT_EQ(shallow->list.identity(), list.identity());

	Ref<RtItem> deep = src->duplicate(true);
	EXPECT_NE(deep->list.identity(), list.identity());
	ASSERT_EQ(deep->list.size(), 1);
	// Elements follow the rules with usage 0: a built-in sub-resource is copied.
	const Ref<RtItem> copied = deep->list[0];
	EXPECT_NE(copied, inner);
	EXPECT_EQ(copied->value, 5);
	EXPECT_EQ(Ref<RtItem>(deep->dict["k"]), copied); // Same source, same copy.
}

TEST_F(ResourceTest, DuplicateDeepRejectsModeThree) {
	Ref<RtItem> src = make_item();
	ErrorCapture capture;
	EXPECT_TRUE(src->duplicate_deep(Resource::RESOURCE_DEEP_DUPLICATE_MAX).is_null());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_NE(capture.last().error.find("p_deep_subresources_mode"), std::string::npos);
	EXPECT_NE(capture.last().error.find("RESOURCE_DEEP_DUPLICATE_MAX"), std::string::npos);
}

TEST_F(ResourceTest, LocalSceneCopiesAreOnePerRemapCache) {
	Ref<RtItem> local_sub = make_item(1);
	local_sub->set_local_to_scene(true);
	Ref<RtItem> shared_sub = make_item(2);
	Ref<RtItem> a = make_item();
	a->sub = local_sub;
	a->sub2 = shared_sub;
	Ref<RtItem> b = make_item();
	b->sub = local_sub;

	Node *scene1 = reinterpret_cast<Node *>(0x1000);
	Node *scene2 = reinterpret_cast<Node *>(0x2000);
	Resource::DuplicateMap cache1;
	Resource::DuplicateMap cache2;

	Ref<RtItem> a1 = a->copy_for_local_scene(scene1, cache1);
	Ref<RtItem> b1 = b->copy_for_local_scene(scene1, cache1);
	Ref<RtItem> a2 = a->copy_for_local_scene(scene2, cache2);
	ASSERT_TRUE(a1.is_valid() && b1.is_valid() && a2.is_valid());
	EXPECT_EQ(a1->get_local_scene(), scene1);
	EXPECT_EQ(a2->get_local_scene(), scene2);
	EXPECT_NE(a1->sub, local_sub);
	EXPECT_EQ(a1->sub, b1->sub); // One copy per instance.
	EXPECT_NE(a1->sub, a2->sub); // Another instance, another copy.
	EXPECT_EQ(Ref<RtItem>(a1->sub)->get_local_scene(), scene1);
	EXPECT_EQ(a1->sub2, shared_sub); // Not local to scene: shared.
}

TEST_F(ResourceTest, LocalSceneIsReachableByScripts) {
	MethodBind *bind = ClassDB::get_method("Resource", "get_local_scene");
	ASSERT_NE(bind, nullptr);
	EXPECT_EQ(bind->get_argument_count(), 0);
	Ref<RtItem> item = make_item();
	Callable::CallError ce;
	const Variant scene = bind->call(item.ptr(), nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(scene.get_validated_object(), nullptr);
}

TEST_F(ResourceTest, LocalSceneDuplicationRefusesADeepMode) {
	Ref<RtItem> src = make_item();
	Resource::DuplicationOptions params;
	params.deep = true;
	params.subres_mode = Resource::DEEP_DUPLICATE_ALL;
	params.local_scene = reinterpret_cast<Node *>(0x1000);
	ErrorCapture capture;
	EXPECT_TRUE(src->_duplicate(params).is_null());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_params.local_scene && p_params.subres_mode != RESOURCE_DEEP_DUPLICATE_MAX\" is true. Returning: Ref<Resource>()");
	EXPECT_EQ(capture.last().message, "Duplication for local-to-scene can't specify a deep duplicate mode.");
}

TEST_F(ResourceTest, PrepareLocalSceneConfiguresLocalSubResourcesInPlace) {
	Ref<RtItem> local_sub = make_item();
	local_sub->set_local_to_scene(true);
	Ref<RtItem> other = make_item();
	Ref<RtItem> owner = make_item();
	Array list;
	list.push_back(local_sub);
	list.push_back(other);
	owner->list = list;

	Node *scene = reinterpret_cast<Node *>(0x3000);
	Resource::DuplicateMap cache;
	owner->prepare_local_scene(scene, cache);
	EXPECT_EQ(owner->get_local_scene(), scene);
	EXPECT_EQ(local_sub->get_local_scene(), scene);
	EXPECT_EQ(other->get_local_scene(), nullptr);
	ASSERT_TRUE(cache.has(local_sub));
	EXPECT_EQ(cache[local_sub], local_sub);
}

TEST_F(ResourceTest, CopyWithinVariantSharesOneMapUntilTheEnd) {
	Ref<RtItem> src = make_item(4);
	Ref<Resource> first = src->copy_within_variant(true, Resource::DEEP_DUPLICATE_ALL, 1);
	Ref<Resource> second = src->copy_within_variant(true, Resource::DEEP_DUPLICATE_ALL, 1);
	EXPECT_TRUE(first.is_valid());
	EXPECT_EQ(first, second);
	Resource::end_variant_copy();
	Ref<Resource> third = src->copy_within_variant(true, Resource::DEEP_DUPLICATE_ALL, 1);
	EXPECT_NE(third, first);
	Resource::end_variant_copy();
}

/* Missing resources */

TEST_F(ResourceTest, MissingResourceRecordsPropertiesInOrder) {
	Ref<MissingResource> m;
	m.instantiate();
	EXPECT_TRUE(m->get_original_class().is_empty());
	EXPECT_TRUE(m->get_saved_class_name().is_empty());

	List<PropertyInfo> before;
	m->get_property_list(&before);
	int stored_before = 0;
	for (const PropertyInfo &p : before) {
		stored_before += (p.usage & PROPERTY_USAGE_STORAGE) ? 1 : 0;
	}

	m->set_original_class("GoneClass");
	m->set_recording_properties(true);
	m->set("a", 1);
	m->set("b", 2);
	m->set("a", 3);
	m->set_recording_properties(false);
	EXPECT_EQ(m->get_saved_class_name(), "GoneClass");

	bool valid = false;
	m->set("c", 9, &valid); // Never recorded: refused by the hook.
	EXPECT_FALSE(valid);
	m->set("b", "text"); // Recorded: changes value and type.

	List<PropertyInfo> props;
	m->get_property_list(&props);
	std::vector<std::pair<std::string, Variant::Type>> recorded;
	for (const PropertyInfo &p : props) {
		if (p.name == "a" || p.name == "b" || p.name == "c") {
			recorded.push_back({ S(p.name), p.type });
			EXPECT_EQ(p.usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
		}
	}
	ASSERT_EQ(recorded.size(), 2u);
	EXPECT_EQ(recorded[0], std::make_pair(std::string("a"), Variant::INT));
	EXPECT_EQ(recorded[1], std::make_pair(std::string("b"), Variant::STRING));
	EXPECT_EQ((int)m->get("a"), 3);

	m->get("never", &valid);
	EXPECT_FALSE(valid);
}

} // namespace
