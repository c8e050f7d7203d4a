// Builds the dictionary form of an Image from arbitrary bytes (sizes, format name,
// mipmaps flag and pixel data) and reads it back; when it is accepted, runs the pixel,
// conversion, mipmap and resampling paths over the hostile data. Checks that nothing
// crashes or over-reads and that every operation keeps the size invariant.

#include "core/io/image.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/variant/dictionary.h"

#include <cstdint>
#include <cstdlib>

static void check_invariant(const Ref<Image> &p_img) {
	if (p_img->is_empty()) {
		return;
	}
	if (p_img->get_data_size() != Image::get_image_data_size(p_img->get_width(), p_img->get_height(), p_img->get_format(), p_img->has_mipmaps())) {
		abort();
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool ready = (set_print_error_enabled(false), StringName::setup(), true); // The reports would flood the output.
	(void)ready;
	if (p_size < 8 || p_size > (1 << 16)) {
		return 0;
	}

	const int width = int16_t(p_data[0] | (p_data[1] << 8));
	const int height = int16_t(p_data[2] | (p_data[3] << 8));
	const uint8_t flags = p_data[4];
	const int format_value = p_data[5];
	const uint8_t op_format = p_data[6];
	const uint8_t op_size = p_data[7];
	if (int64_t(width) * height > 4096) {
		return 0;
	}

	Dictionary d;
	d["width"] = width;
	d["height"] = height;
	// Mostly real names, sometimes a number or no entry at all.
	if (flags & 0x80) {
		d["format"] = format_value;
	} else {
		d["format"] = Image::get_format_name(Image::Format(format_value % Image::FORMAT_MAX));
	}
	d["mipmaps"] = bool(flags & 1);
	Vector<uint8_t> bytes;
	if (p_size > 8) {
		bytes.resize(int64_t(p_size - 8));
		memcpy(bytes.ptrw(), p_data + 8, p_size - 8);
	}
	if (!(flags & 0x40)) {
		d["data"] = bytes;
	}

	Ref<Image> img;
	img.instantiate();
	img->_set_data(d);
	check_invariant(img);
	if (img->is_empty()) {
		return 0;
	}

	for (int y = 0; y < img->get_height(); y++) {
		for (int x = 0; x < img->get_width(); x++) {
			img->set_pixel(x, y, img->get_pixel(x, y));
		}
	}
	img->detect_alpha();
	img->detect_used_channels();
	img->get_used_rect();
	img->is_invisible();

	Ref<Image> converted = img->duplicate();
	converted->convert(Image::Format(op_format % Image::FORMAT_MAX));
	check_invariant(converted);
	converted->generate_mipmaps(flags & 2);
	check_invariant(converted);

	Ref<Image> resized = img->duplicate();
	resized->resize(1 + (op_size & 15), 1 + (op_size >> 4), Image::Interpolation((flags >> 2) % 5));
	check_invariant(resized);
	resized->rotate_90((flags & 8) ? CLOCKWISE : COUNTERCLOCKWISE);
	resized->shrink_x2();
	check_invariant(resized);
	resized->fill_rect(Rect2i(-3, -3, op_size & 15, op_size >> 4), Color(0.5f, 0.25f, 1.0f, 0.5f));
	resized->blend_rect(img, Rect2i(-1, -1, 40, 40), Point2i(op_size & 7, op_size >> 5));
	check_invariant(resized);
	return 0;
}
