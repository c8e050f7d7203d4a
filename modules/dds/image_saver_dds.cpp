#include "modules/dds/image_saver_dds.h"

#include "core/error/error_macros.h"
#include "core/io/file_access.h"
#include "modules/dds/dds_enums.h"

#include <cstring>

namespace {

enum DDSHeaderKind {
	KIND_MASKS,
	KIND_FOURCC,
	KIND_DX10,
};

struct DDSSaveRow {
	DDSFormat format = DDS_MAX;
	DDSHeaderKind kind = KIND_MASKS;
	uint32_t code = 0; // FourCC or DXGI value
	uint32_t bits = 0;
	uint32_t r = 0, g = 0, b = 0, a = 0;
};

// Appends little-endian words and raw bytes.
struct DDSWriter {
	Vector<uint8_t> data;
	void put_32(uint32_t p_value) {
		for (int i = 0; i < 4; i++) {
			data.push_back((uint8_t)(p_value >> (8 * i)));
		}
	}
	void put_data(const uint8_t *p_src, int64_t p_size) {
		const int64_t at = data.size();
		data.resize(at + p_size);
		memcpy(data.ptrw() + at, p_src, p_size);
	}
};

bool _save_row(Image::Format p_format, DDSSaveRow &r_row) {
	switch (p_format) {
		case Image::FORMAT_L8:
		case Image::FORMAT_R8:
			r_row = { DDS_LUMINANCE, KIND_MASKS, 0, 8, 0xff, 0, 0, 0 };
			return true;
		case Image::FORMAT_LA8:
		case Image::FORMAT_RG8:
			r_row = { DDS_LUMINANCE_ALPHA, KIND_MASKS, 0, 16, 0xff, 0, 0, 0xff00 };
			return true;
		case Image::FORMAT_RGB8:
			r_row = { DDS_RGB8, KIND_MASKS, 0, 24, 0xff0000, 0xff00, 0xff, 0 };
			return true;
		case Image::FORMAT_RGBA8:
			r_row = { DDS_RGBA8, KIND_MASKS, 0, 32, 0xff, 0xff00, 0xff0000, 0xff000000 };
			return true;
		case Image::FORMAT_RGBA4444:
			r_row = { DDS_BGRA4, KIND_MASKS, 0, 16, 0xf00, 0xf0, 0xf, 0xf000 };
			return true;
		case Image::FORMAT_RGB565:
			r_row = { DDS_BGR565, KIND_MASKS, 0, 16, 0xf800, 0x7e0, 0x1f, 0 };
			return true;
		case Image::FORMAT_RF:
			r_row = { DDS_R32F, KIND_FOURCC, DDFCC_R32F };
			return true;
		case Image::FORMAT_RGF:
			r_row = { DDS_RG32F, KIND_FOURCC, DDFCC_RG32F };
			return true;
		case Image::FORMAT_RGBAF:
			r_row = { DDS_RGBA32F, KIND_FOURCC, DDFCC_RGBA32F };
			return true;
		case Image::FORMAT_RH:
			r_row = { DDS_R16F, KIND_FOURCC, DDFCC_R16F };
			return true;
		case Image::FORMAT_RGH:
			r_row = { DDS_RG16F, KIND_FOURCC, DDFCC_RG16F };
			return true;
		case Image::FORMAT_RGBAH:
			r_row = { DDS_RGBA16F, KIND_FOURCC, DDFCC_RGBA16F };
			return true;
		case Image::FORMAT_RGBF:
			r_row = { DDS_RGB32F, KIND_DX10, DXGI_R32G32B32_FLOAT };
			return true;
		case Image::FORMAT_RGBE9995:
			r_row = { DDS_RGB9E5, KIND_DX10, DXGI_R9G9B9E5 };
			return true;
		case Image::FORMAT_DXT1:
			r_row = { DDS_DXT1, KIND_FOURCC, DDFCC_DXT1 };
			return true;
		case Image::FORMAT_DXT3:
			r_row = { DDS_DXT3, KIND_FOURCC, DDFCC_DXT3 };
			return true;
		case Image::FORMAT_DXT5:
			r_row = { DDS_DXT5, KIND_FOURCC, DDFCC_DXT5 };
			return true;
		case Image::FORMAT_RGTC_R:
			r_row = { DDS_ATI1, KIND_FOURCC, DDFCC_ATI1 };
			return true;
		case Image::FORMAT_RGTC_RG:
			r_row = { DDS_ATI2, KIND_FOURCC, DDFCC_ATI2 };
			return true;
		case Image::FORMAT_BPTC_RGBA:
			r_row = { DDS_BC7, KIND_DX10, DXGI_BC7_UNORM };
			return true;
		case Image::FORMAT_BPTC_RGBF:
			r_row = { DDS_BC6S, KIND_DX10, DXGI_BC6H_SF16 };
			return true;
		case Image::FORMAT_BPTC_RGBFU:
			r_row = { DDS_BC6U, KIND_DX10, DXGI_BC6H_UF16 };
			return true;
		default:
			return false;
	}
}

uint32_t _level_size(const DDSFormatInfo &p_info, uint32_t p_width, uint32_t p_height) {
	if (p_info.compressed) {
		const uint32_t side = p_info.divisor;
		return ((MAX(p_width, side) + side - 1) / side) * ((MAX(p_height, side) + side - 1) / side) * p_info.block_size;
	}
	return p_width * p_height * p_info.block_size;
}

} // namespace

Vector<uint8_t> save_dds_buffer(const Ref<Image> &p_img) {
	ERR_FAIL_COND_V(p_img.is_null() || p_img->is_empty(), Vector<uint8_t>());
	DDSSaveRow row;
	// Formats without a row (half RGB and the formats after BPTC) are refused, never
	// looked up past the table.
	ERR_FAIL_COND_V_MSG(!_save_row(p_img->get_format(), row), Vector<uint8_t>(), vformat("Image format %s cannot be saved as DDS.", Image::get_format_name(p_img->get_format())));

	const DDSFormatInfo &info = dds_format_info[row.format];
	const uint32_t width = (uint32_t)p_img->get_width();
	const uint32_t height = (uint32_t)p_img->get_height();
	const int mipmap_count = p_img->get_mipmap_count();

	DDSWriter w;
	w.put_32(DDS_MAGIC);
	w.put_32(DDS_HEADER_SIZE);
	w.put_32(p_img->has_mipmaps() ? 0x000A100F : 0x0008100F);
	w.put_32(height);
	w.put_32(width);
	w.put_32(info.compressed ? _level_size(info, width, height) : width * info.block_size);
	w.put_32(1);
	w.put_32((uint32_t)mipmap_count + 1);
	for (int i = 0; i < 11; i++) {
		w.put_32(0);
	}
	w.put_32(DDS_PIXELFORMAT_SIZE);
	uint32_t pf_flags = 0x40;
	if (row.kind != KIND_MASKS) {
		pf_flags = DDPF_FOURCC;
	} else if (row.a != 0) {
		pf_flags = 0x41;
	}
	w.put_32(pf_flags);
	w.put_32(row.kind == KIND_FOURCC ? row.code : (row.kind == KIND_DX10 ? (uint32_t)DDFCC_DX10 : 0));
	w.put_32(row.bits);
	w.put_32(row.r);
	w.put_32(row.g);
	w.put_32(row.b);
	w.put_32(row.a);
	w.put_32(info.compressed ? 0x80000 : 0x8);
	for (int i = 0; i < 4; i++) {
		w.put_32(0);
	}
	if (row.kind == KIND_DX10) {
		w.put_32(row.code);
		w.put_32(DX10D_2D);
		w.put_32(0);
		w.put_32(1);
		w.put_32(0);
	}

	for (int i = 0; i <= mipmap_count; i++) {
		const uint32_t level_w = MAX(1u, width >> i);
		const uint32_t level_h = MAX(1u, height >> i);
		const int64_t expected_size = _level_size(info, level_w, level_h);
		const Image::Format format = p_img->get_format();
		if (format == Image::FORMAT_RGBA4444 || format == Image::FORMAT_RGB8) {
			Ref<Image> level = p_img->get_mipmap_image(i);
			ERR_FAIL_COND_V(level.is_null(), Vector<uint8_t>());
			Vector<uint8_t> data = level->get_data();
			ERR_FAIL_COND_V_MSG(data.size() != expected_size, Vector<uint8_t>(), "Image data size mismatch for mipmap level " + String::num_int64(i) + ". Expected size: " + String::num_int64(expected_size) + ", actual size: " + String::num_int64(data.size()) + ".");
			uint8_t *d = data.ptrw();
			if (format == Image::FORMAT_RGBA4444) {
				for (int64_t j = 0; j + 1 < data.size(); j += 2) {
					const uint8_t lo = d[j];
					const uint8_t hi = d[j + 1];
					d[j] = (uint8_t)((hi << 4) | (lo >> 4));
					d[j + 1] = (uint8_t)((lo << 4) | (hi >> 4));
				}
			} else {
				for (int64_t j = 0; j + 2 < data.size(); j += 3) {
					SWAP(d[j], d[j + 2]);
				}
			}
			w.put_data(data.ptr(), data.size());
		} else {
			int64_t ofs = 0;
			int64_t size = 0;
			p_img->get_mipmap_range(i, ofs, size);
			ERR_FAIL_COND_V_MSG(size != expected_size, Vector<uint8_t>(), "Image data size mismatch for mipmap level " + String::num_int64(i) + ". Expected size: " + String::num_int64(expected_size) + ", actual size: " + String::num_int64(size) + ".");
			w.put_data(p_img->ptr() + ofs, size);
		}
	}
	return w.data;
}

Error save_dds_file(const String &p_path, const Ref<Image> &p_img) {
	const Vector<uint8_t> buffer = save_dds_buffer(p_img);
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE);
	if (file.is_null()) {
		return ERR_CANT_CREATE;
	}
	file->store_buffer(buffer.ptr(), buffer.size());
	return OK;
}
