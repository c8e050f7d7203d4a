#include "core/io/resource.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <gtest/gtest.h>

namespace {

Resource *resource_of(const Variant &p_value) {
	return Object::cast_to<Resource>(p_value.get_validated_object());
}

} // namespace

// Deep copies of containers copy the resources inside them per the duplication mode, and a
// resource met twice in one copy becomes one copy.
TEST(ContainerDuplicate, ArraysCopyResourcesOncePerPass) {
	Ref<Resource> res;
	res.instantiate();
	Dictionary nested;
	nested["k"] = res;
	const Array source = { res, res, nested };

	const Array shared = source.duplicate(true);
	EXPECT_EQ(resource_of(shared[0]), res.ptr());
	EXPECT_EQ(resource_of(Dictionary(shared[2])["k"]), res.ptr());

	const Array copied = source.duplicate_deep(Resource::DEEP_DUPLICATE_INTERNAL);
	Resource *copy = resource_of(copied[0]);
	ASSERT_NE(copy, nullptr);
	EXPECT_NE(copy, res.ptr());
	EXPECT_EQ(resource_of(copied[1]), copy);
	EXPECT_EQ(resource_of(Dictionary(copied[2])["k"]), copy);

	// The pass ended with the outermost copy: the next one makes fresh copies.
	const Array again = source.duplicate_deep(Resource::DEEP_DUPLICATE_INTERNAL);
	EXPECT_NE(resource_of(again[0]), copy);
	EXPECT_NE(resource_of(again[0]), res.ptr());
}

TEST(ContainerDuplicate, DictionariesCopyKeysAndValues) {
	Ref<Resource> res;
	res.instantiate();
	Dictionary source;
	source["a"] = res;
	source["b"] = Array({ res });

	const Dictionary copied = source.duplicate_deep(Resource::DEEP_DUPLICATE_ALL);
	Resource *copy = resource_of(copied["a"]);
	ASSERT_NE(copy, nullptr);
	EXPECT_NE(copy, res.ptr());
	EXPECT_EQ(resource_of(Array(copied["b"])[0]), copy);

	const Dictionary shallow = source.duplicate(false);
	EXPECT_EQ(resource_of(shallow["a"]), res.ptr());
	EXPECT_TRUE(Array(shallow["b"]).is_shared_with(Array(source["b"])));
}
