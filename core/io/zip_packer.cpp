#include "core/io/zip_packer.h"

#include "core/io/zip_io.h"
#include "core/object/class_db.h"
#include "core/os/os.h"

#include <ctime>

Error ZIPPacker::open(const String &p_path, ZipAppend p_append) {
	if (fa.is_valid()) {
		close();
	}

	zlib_filefunc_def io = zipio_create_io(&fa);
	zf = zipOpen2(p_path.utf8().get_data(), p_append, nullptr, &io);
	if (zf == nullptr) {
		// The library may fail after opening the file without closing it.
		fa.unref();
		return FAILED;
	}
	return OK;
}

Error ZIPPacker::close() {
	ERR_FAIL_COND_V_MSG(fa.is_null(), FAILED, "ZIPPacker cannot be closed because it is not open.");

	// The library frees its handle and closes the file whatever the result.
	const Error err = zipClose(zf, nullptr) == ZIP_OK ? OK : FAILED;
	zf = nullptr;
	fa.unref();
	return err;
}

void ZIPPacker::set_compression_level(int p_compression_level) {
	ERR_FAIL_COND_MSG(p_compression_level < (-1) || p_compression_level > 9, "Invalid compression level.");
	compression_level = p_compression_level;
}

int ZIPPacker::get_compression_level() const {
	return compression_level;
}

// The local date and time for an entry's time record.
static void _fill_zip_time(tm_zip &r_tm) {
	OS *os = OS::get_singleton();
	if (os) {
		const OS::DateTime time = os->system_datetime(false);
		r_tm.tm_sec = time.second;
		r_tm.tm_min = time.minute;
		r_tm.tm_hour = time.hour;
		r_tm.tm_mday = time.day;
		r_tm.tm_mon = (uInt)time.month - 1;
		r_tm.tm_year = (uInt)time.year;
		return;
	}
	const time_t now = ::time(nullptr);
	struct tm parts = {};
	localtime_r(&now, &parts);
	r_tm.tm_sec = parts.tm_sec;
	r_tm.tm_min = parts.tm_min;
	r_tm.tm_hour = parts.tm_hour;
	r_tm.tm_mday = parts.tm_mday;
	r_tm.tm_mon = parts.tm_mon;
	r_tm.tm_year = parts.tm_year + 1900;
}

Error ZIPPacker::start_file(const String &p_path) {
	ERR_FAIL_COND_V_MSG(fa.is_null(), FAILED, "ZIPPacker must be opened before use.");

	zip_fileinfo zipfi;
	_fill_zip_time(zipfi.tmz_date);
	zipfi.dosDate = 0;
	zipfi.internal_fa = 0;
	zipfi.external_fa = 0;

	// Bit 11 of the general-purpose flags: the name is UTF-8.
	const int err = zipOpenNewFileInZip4(zf,
			p_path.utf8().get_data(),
			&zipfi,
			nullptr,
			0,
			nullptr,
			0,
			nullptr,
			Z_DEFLATED,
			compression_level,
			0,
			-MAX_WBITS,
			DEF_MEM_LEVEL,
			Z_DEFAULT_STRATEGY,
			nullptr,
			0,
			0x0000,
			1 << 11);
	return err == ZIP_OK ? OK : FAILED;
}

Error ZIPPacker::write_file(const Vector<uint8_t> &p_data) {
	ERR_FAIL_COND_V_MSG(fa.is_null(), FAILED, "ZIPPacker must be opened before use.");

	// The library takes an unsigned int per call.
	const uint8_t *ptr = p_data.ptr();
	int64_t left = p_data.size();
	while (left > 0) {
		const unsigned chunk = left > (1 << 30) ? (1u << 30) : (unsigned)left;
		if (zipWriteInFileInZip(zf, ptr, chunk) != ZIP_OK) {
			return FAILED;
		}
		ptr += chunk;
		left -= chunk;
	}
	if (p_data.is_empty() && zipWriteInFileInZip(zf, ptr, 0) != ZIP_OK) {
		return FAILED;
	}
	return OK;
}

Error ZIPPacker::close_file() {
	ERR_FAIL_COND_V_MSG(fa.is_null(), FAILED, "ZIPPacker must be opened before use.");

	return zipCloseFileInZip(zf) == ZIP_OK ? OK : FAILED;
}

void ZIPPacker::_bind_methods() {
	ClassDB::bind_method(D_METHOD("open", "path", "append"), &ZIPPacker::open, DEFVAL(APPEND_CREATE));
	ClassDB::bind_method(D_METHOD("set_compression_level", "compression_level"), &ZIPPacker::set_compression_level);
	ClassDB::bind_method(D_METHOD("get_compression_level"), &ZIPPacker::get_compression_level);
	ClassDB::bind_method(D_METHOD("start_file", "path"), &ZIPPacker::start_file);
	ClassDB::bind_method(D_METHOD("write_file", "data"), &ZIPPacker::write_file);
	ClassDB::bind_method(D_METHOD("close_file"), &ZIPPacker::close_file);
	ClassDB::bind_method(D_METHOD("close"), &ZIPPacker::close);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "compression_level"), "set_compression_level", "get_compression_level");

	const StringName zip_append = "ZIPPacker::ZipAppend";
	ClassDB::bind_integer_constant(cls, zip_append, "APPEND_CREATE", APPEND_CREATE);
	ClassDB::bind_integer_constant(cls, zip_append, "APPEND_CREATEAFTER", APPEND_CREATEAFTER);
	ClassDB::bind_integer_constant(cls, zip_append, "APPEND_ADDINZIP", APPEND_ADDINZIP);

	const StringName level = "ZIPPacker::CompressionLevel";
	ClassDB::bind_integer_constant(cls, level, "COMPRESSION_DEFAULT", COMPRESSION_DEFAULT);
	ClassDB::bind_integer_constant(cls, level, "COMPRESSION_NONE", COMPRESSION_NONE);
	ClassDB::bind_integer_constant(cls, level, "COMPRESSION_FAST", COMPRESSION_FAST);
	ClassDB::bind_integer_constant(cls, level, "COMPRESSION_BEST", COMPRESSION_BEST);
}

ZIPPacker::~ZIPPacker() {
	if (fa.is_valid()) {
		close();
	}
}
