#include "modules/jpg/image_loader_libjpeg_turbo.h"

#include "core/error/error_macros.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
// After jpeglib.h: the message codes of the library's errors.
#include <jerror.h>

// libjpeg reports fatal errors through a callback that must not return: it jumps back
// to the caller's recovery point. The functions that can jump hold only plain C state.
namespace {

struct JPEGErrorManager {
	jpeg_error_mgr pub;
	jmp_buf jump;
};

struct JPEGHeader {
	uint32_t width = 0;
	uint32_t height = 0;
	int precision = 0;
	bool grayscale = false;
	bool arithmetic = false;
	// 8x8 blocks of all components together.
	uint64_t blocks = 0;
};

} // namespace

static void _jpeg_error_exit(j_common_ptr p_info) {
	longjmp(((JPEGErrorManager *)p_info->err)->jump, 1);
}

static void _jpeg_output_message(j_common_ptr /*p_info*/) {
	// The engine reports failures itself; the library's own text is not printed.
}

static void _jpeg_setup_errors(JPEGErrorManager *r_errors) {
	jpeg_std_error(&r_errors->pub);
	r_errors->pub.error_exit = _jpeg_error_exit;
	r_errors->pub.output_message = _jpeg_output_message;
}

// Reads the header: the stream's size, sample precision and colour space.
static Error _jpeg_read_header(const uint8_t *p_buffer, unsigned long p_len, JPEGHeader *r_header) {
	jpeg_decompress_struct info;
	JPEGErrorManager errors;
	_jpeg_setup_errors(&errors);
	info.err = &errors.pub;
	if (setjmp(errors.jump)) {
		const int code = errors.pub.msg_code;
		jpeg_destroy_decompress(&info);
		// Samples wider than 8 bits are refused by this build of the library.
		return code == JERR_BAD_PRECISION ? ERR_UNAVAILABLE : ERR_FILE_CORRUPT;
	}
	jpeg_create_decompress(&info);
	jpeg_mem_src(&info, p_buffer, p_len);
	jpeg_read_header(&info, TRUE);
	r_header->width = info.image_width;
	r_header->height = info.image_height;
	r_header->precision = info.data_precision;
	r_header->grayscale = info.jpeg_color_space == JCS_GRAYSCALE;
	r_header->arithmetic = info.arith_code;
	r_header->blocks = 0;
	for (int i = 0; i < info.num_components; i++) {
		r_header->blocks += (uint64_t)info.comp_info[i].width_in_blocks * info.comp_info[i].height_in_blocks;
	}
	jpeg_destroy_decompress(&info);
	return OK;
}

// Decodes the whole stream into r_data, packed rows of p_header's size. The rows are
// allocated only once the library has set up, within its memory limit, what it needs.
static Error _jpeg_decode(const uint8_t *p_buffer, unsigned long p_len, const JPEGHeader *p_header, Vector<uint8_t> *r_data) {
	jpeg_decompress_struct info;
	JPEGErrorManager errors;
	_jpeg_setup_errors(&errors);
	info.err = &errors.pub;
	if (setjmp(errors.jump)) {
		jpeg_destroy_decompress(&info);
		return ERR_FILE_CORRUPT;
	}
	jpeg_create_decompress(&info);
	// A stream of several scans is gathered whole, 128 bytes per block, before any row
	// comes out. A Huffman-coded stream holds at most eight blocks per byte (see below);
	// beyond that and a margin for the working rows, the library fails instead of allocating.
	info.mem->max_memory_to_use = (long)(((uint64_t)64 << 20) + 1024 * (uint64_t)p_len);
	jpeg_mem_src(&info, p_buffer, p_len);
	jpeg_read_header(&info, TRUE);
	info.out_color_space = p_header->grayscale ? JCS_GRAYSCALE : JCS_RGB;
	jpeg_start_decompress(&info);
	const size_t pitch = (size_t)p_header->width * (p_header->grayscale ? 1 : 3);
	if (info.output_width != p_header->width || info.output_height != p_header->height || (size_t)info.output_components * p_header->width != pitch) {
		jpeg_destroy_decompress(&info);
		return ERR_FILE_CORRUPT;
	}
	if (r_data->resize((int64_t)(pitch * p_header->height)) != OK) {
		jpeg_destroy_decompress(&info);
		return ERR_OUT_OF_MEMORY;
	}
	uint8_t *dst = r_data->ptrw();
	while (info.output_scanline < info.output_height) {
		JSAMPROW row = dst + (size_t)info.output_scanline * pitch;
		jpeg_read_scanlines(&info, &row, 1);
	}
	jpeg_finish_decompress(&info);
	jpeg_destroy_decompress(&info);
	return OK;
}

// Encodes packed RGB rows; the library allocates *r_out, released with free().
static Error _jpeg_encode(const uint8_t *p_rgb, uint32_t p_width, uint32_t p_height, int p_quality, unsigned char **r_out, unsigned long *r_out_size) {
	jpeg_compress_struct info;
	JPEGErrorManager errors;
	_jpeg_setup_errors(&errors);
	info.err = &errors.pub;
	if (setjmp(errors.jump)) {
		jpeg_destroy_compress(&info);
		return FAILED;
	}
	jpeg_create_compress(&info);
	jpeg_mem_dest(&info, r_out, r_out_size);
	info.image_width = p_width;
	info.image_height = p_height;
	info.input_components = 3;
	info.in_color_space = JCS_RGB;
	// The defaults give 8-bit samples and YCbCr with chroma halved both ways (4:2:0).
	jpeg_set_defaults(&info);
	jpeg_set_quality(&info, p_quality, TRUE);
	jpeg_start_compress(&info, TRUE);
	const size_t pitch = (size_t)p_width * 3;
	while (info.next_scanline < info.image_height) {
		JSAMPROW row = const_cast<uint8_t *>(p_rgb) + (size_t)info.next_scanline * pitch;
		jpeg_write_scanlines(&info, &row, 1);
	}
	jpeg_finish_compress(&info);
	jpeg_destroy_compress(&info);
	return OK;
}

Error ImageLoaderLibJPEGTurbo::jpeg_buffer_to_image(Ref<Image> p_image, const uint8_t *p_buffer, int p_buffer_len) {
	ERR_FAIL_COND_V(p_image.is_null(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(p_buffer == nullptr || p_buffer_len <= 0, ERR_FILE_CORRUPT);

	JPEGHeader header;
	Error err = _jpeg_read_header(p_buffer, (unsigned long)p_buffer_len, &header);
	if (err != OK) {
		return err;
	}
	if (header.precision > 8) {
		return ERR_UNAVAILABLE;
	}
	// The size comes from the stream: refuse what no Image can hold before allocating.
	if (header.width == 0 || header.height == 0 || (uint64_t)header.width * header.height > (uint64_t)Image::MAX_PIXELS) {
		return ERR_FILE_CORRUPT;
	}
	// Each block of each component takes at least one bit of Huffman code (its DC
	// difference), so a stream cannot describe more than eight blocks per byte. Arithmetic
	// coding has no such floor; the library's memory limit bounds those streams.
	if (!header.arithmetic && header.blocks > 8 * (uint64_t)p_buffer_len) {
		return ERR_FILE_CORRUPT;
	}

	const Image::Format format = header.grayscale ? Image::FORMAT_L8 : Image::FORMAT_RGB8;
	Vector<uint8_t> data;
	err = _jpeg_decode(p_buffer, (unsigned long)p_buffer_len, &header, &data);
	if (err != OK) {
		return err;
	}
	p_image->set_data((int)header.width, (int)header.height, false, format, data);
	return OK;
}

Error ImageLoaderLibJPEGTurbo::load_image(Ref<Image> p_image, Ref<FileAccess> f, uint32_t /*p_flags*/, float /*p_scale*/) {
	ERR_FAIL_COND_V(f.is_null(), ERR_INVALID_PARAMETER);
	const uint64_t src_image_len = f->get_length();
	ERR_FAIL_COND_V(src_image_len == 0, ERR_FILE_CORRUPT);
	ERR_FAIL_COND_V(src_image_len > (uint64_t)INT32_MAX, ERR_FILE_CORRUPT);
	Vector<uint8_t> src_image;
	const Error err = src_image.resize((int64_t)src_image_len);
	ERR_FAIL_COND_V(err != OK, err);
	f->get_buffer(src_image.ptrw(), src_image_len);
	return jpeg_buffer_to_image(p_image, src_image.ptr(), (int)src_image_len);
}

void ImageLoaderLibJPEGTurbo::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("jpg");
	p_extensions->push_back("jpeg");
}

Ref<Image> _jpeg_turbo_mem_loader_func(const uint8_t *p_png, int p_size) {
	Ref<Image> img;
	img.instantiate();
	const Error err = ImageLoaderLibJPEGTurbo::jpeg_buffer_to_image(img, p_png, p_size);
	ERR_FAIL_COND_V(err, Ref<Image>());
	return img;
}

Vector<uint8_t> _jpeg_turbo_buffer_save_func(const Ref<Image> &p_img, float p_quality) {
	ERR_FAIL_COND_V(p_img.is_null() || p_img->is_empty(), Vector<uint8_t>());
	Ref<Image> image = p_img->duplicate();
	ERR_FAIL_COND_V(image.is_null(), Vector<uint8_t>());
	if (image->is_compressed()) {
		const Error error = image->decompress();
		ERR_FAIL_COND_V_MSG(error != OK, Vector<uint8_t>(), "Couldn't decompress image.");
	}
	if (image->get_format() != Image::FORMAT_RGB8) {
		image = image->duplicate();
		image->convert(Image::FORMAT_RGB8);
	}
	ERR_FAIL_COND_V(image->get_format() != Image::FORMAT_RGB8, Vector<uint8_t>());

	// The library's quality scale is 1 to 100; anything else (a NaN included) is refused.
	const float quality = p_quality * 100.0f;
	ERR_FAIL_COND_V_MSG(!(quality >= 1.0f && quality < 101.0f), Vector<uint8_t>(), "Couldn't set jpg quality");

	unsigned char *out = nullptr;
	unsigned long out_size = 0;
	const Error err = _jpeg_encode(image->ptr(), (uint32_t)image->get_width(), (uint32_t)image->get_height(), (int)quality, &out, &out_size);
	if (err != OK) {
		free(out);
		ERR_FAIL_V_MSG(Vector<uint8_t>(), "Couldn't compress jpg");
	}

	Vector<uint8_t> output;
	if (output.resize((int64_t)out_size) != OK) {
		free(out);
		ERR_FAIL_V(Vector<uint8_t>());
	}
	memcpy(output.ptrw(), out, out_size);
	free(out);
	return output;
}

Error _jpeg_turbo_save_func(const String &p_path, const Ref<Image> &p_img, float p_quality) {
	Error err;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(err, err, vformat("Can't save JPG at path: '%s'.", p_path));

	const Vector<uint8_t> data = _jpeg_turbo_buffer_save_func(p_img, p_quality);
	ERR_FAIL_COND_V(data.size() == 0, FAILED);
	ERR_FAIL_COND_V_MSG(!file->store_buffer(data.ptr(), data.size()), FAILED, "Failed writing jpg to file");
	return OK;
}

ImageLoaderLibJPEGTurbo::ImageLoaderLibJPEGTurbo() {
	Image::jpg_load_hook = _jpeg_turbo_mem_loader_func;
	Image::jpg_save_hook = _jpeg_turbo_save_func;
	Image::jpg_save_buffer_hook = _jpeg_turbo_buffer_save_func;
}
