#include "core/io/pck_packer.h"
#include "core/object/class_db.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

namespace {

TEST(PCKPackerTest, RefusesBadKeysAndAlignments) {
	const String good = PCKPacker::default_key();
	ASSERT_EQ(good.length(), 64);
	struct Case {
		String key;
		int alignment;
		const char *error;
		const char *message;
	};
	const char *key_cond = "Condition \"(p_key.is_empty() || !p_key.is_valid_hex_number(false) || p_key.length() != 64)\" is true. Returning: ERR_CANT_CREATE";
	const char *key_msg = "Invalid Encryption Key (must be 64 characters long).";
	const Case cases[] = {
		{ "", 32, key_cond, key_msg },
		{ good.substr(0, 63), 32, key_cond, key_msg },
		{ good + "0", 32, key_cond, key_msg },
		{ "0x" + good.substr(0, 62), 32, key_cond, key_msg },
		{ good.substr(0, 63) + "g", 32, key_cond, key_msg },
		{ good, 0, "Condition \"p_alignment <= 0\" is true. Returning: ERR_CANT_CREATE", "Invalid alignment, must be greater then 0." },
		{ good, -16, "Condition \"p_alignment <= 0\" is true. Returning: ERR_CANT_CREATE", "Invalid alignment, must be greater then 0." },
	};
	for (const Case &c : cases) {
		Ref<PCKPacker> p = memnew(PCKPacker);
		ErrorCapture ec;
		EXPECT_EQ(p->pck_start("/nowhere/x.pck", c.alignment, c.key), ERR_CANT_CREATE) << c.key.utf8().get_data();
		ASSERT_EQ(ec.errors.size(), 1u);
		EXPECT_EQ(ec.errors[0].error, c.error);
		EXPECT_EQ(ec.errors[0].message, c.message);
	}
}

TEST(PCKPackerTest, UpperCaseKeysAreAccepted) {
	// The key is checked before anything is opened; only the open fails here.
	Ref<PCKPacker> p = memnew(PCKPacker);
	ErrorCapture ec;
	const Error err = p->pck_start("/nonexistent-dir/x.pck", 32, PCKPacker::default_key().to_upper());
	EXPECT_EQ(err, ERR_CANT_CREATE);
	ASSERT_FALSE(ec.errors.empty());
	EXPECT_EQ(ec.errors.back().error, "Condition \"file.is_null()\" is true. Returning: ERR_CANT_CREATE");
	EXPECT_EQ(ec.errors.back().message, "Can't open file to write: '/nonexistent-dir/x.pck'.");
}

TEST(PCKPackerTest, NothingWorksWithoutAnOpenPack) {
	Ref<PCKPacker> p = memnew(PCKPacker);
	ErrorCapture ec;
	EXPECT_EQ(p->add_file("a", "b"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(p->add_file_removal("a"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(p->flush(), ERR_INVALID_PARAMETER);
	ASSERT_EQ(ec.errors.size(), 3u);
	for (const CapturedError &e : ec.errors) {
		EXPECT_EQ(e.error, "Condition \"file.is_null()\" is true. Returning: ERR_INVALID_PARAMETER");
		EXPECT_EQ(e.message, "File must be opened before use.");
	}
}

TEST(PCKPackerTest, ScriptRegistration) {
	Ref<PCKPacker> p = memnew(PCKPacker);
	struct Case {
		const char *name;
		int arguments;
		int defaults;
	};
	const Case cases[] = { { "pck_start", 4, 3 }, { "add_file", 3, 1 }, { "add_file_removal", 1, 0 }, { "flush", 1, 1 } };
	for (const Case &c : cases) {
		MethodBind *bind = ClassDB::get_method("PCKPacker", c.name);
		ASSERT_NE(bind, nullptr) << c.name;
		EXPECT_EQ(bind->get_argument_count(), c.arguments) << c.name;
		EXPECT_EQ(bind->get_default_argument_count(), c.defaults) << c.name;
	}
	ErrorCapture ec;
	Callable::CallError ce;
	const Variant r = ClassDB::get_method("PCKPacker", "flush")->call(p.ptr(), nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ((int64_t)r, (int64_t)ERR_INVALID_PARAMETER);
}

} // namespace
