#include "modules/dds/texture_loader_dds.h"

#include "core/error/error_macros.h"
#include "core/io/file_access_memory.h"
#include "core/object/class_db.h"

static DDSFormat _dxgi_to_dds_format(uint32_t p_dxgi_format) {
	switch (p_dxgi_format) {
		case DXGI_R32G32B32A32_FLOAT:
			return DDS_RGBA32F;
		case DXGI_R32G32B32_FLOAT:
			return DDS_RGB32F;
		case DXGI_R16G16B16A16_FLOAT:
			return DDS_RGBA16F;
		case DXGI_R32G32_FLOAT:
			return DDS_RG32F;
		case DXGI_R10G10B10A2_UNORM:
			return DDS_RGB10A2;
		case DXGI_R8G8B8A8_UNORM:
		case DXGI_R8G8B8A8_UNORM_SRGB:
			return DDS_RGBA8;
		case DXGI_R16G16_FLOAT:
			return DDS_RG16F;
		case DXGI_R32_FLOAT:
			return DDS_R32F;
		case DXGI_R8G8_UNORM:
			return DDS_LUMINANCE_ALPHA;
		case DXGI_R16_FLOAT:
			return DDS_R16F;
		case DXGI_R8_UNORM:
		case DXGI_A8_UNORM:
			return DDS_LUMINANCE;
		case DXGI_R9G9B9E5:
			return DDS_RGB9E5;
		case DXGI_BC1_UNORM:
		case DXGI_BC1_UNORM_SRGB:
			return DDS_DXT1;
		case DXGI_BC2_UNORM:
		case DXGI_BC2_UNORM_SRGB:
			return DDS_DXT3;
		case DXGI_BC3_UNORM:
		case DXGI_BC3_UNORM_SRGB:
			return DDS_DXT5;
		case DXGI_BC4_UNORM:
			return DDS_ATI1;
		case DXGI_BC5_UNORM:
			return DDS_ATI2;
		case DXGI_B5G6R5_UNORM:
			return DDS_BGR565;
		case DXGI_B5G5R5A1_UNORM:
			return DDS_BGR5A1;
		case DXGI_B8G8R8A8_UNORM:
			return DDS_BGRA8;
		case DXGI_BC6H_UF16:
			return DDS_BC6U;
		case DXGI_BC6H_SF16:
			return DDS_BC6S;
		case DXGI_BC7_UNORM:
		case DXGI_BC7_UNORM_SRGB:
			return DDS_BC7;
		case DXGI_B4G4R4A4_UNORM:
			return DDS_BGRA4;
		default:
			return DDS_MAX;
	}
}

static DDSFormat _fourcc_to_dds_format(uint32_t p_fourcc) {
	switch (p_fourcc) {
		case DDFCC_DXT1:
			return DDS_DXT1;
		case DDFCC_DXT2:
		case DDFCC_DXT3:
			return DDS_DXT3;
		case DDFCC_DXT4:
		case DDFCC_DXT5:
			return DDS_DXT5;
		case DDFCC_ATI1:
		case DDFCC_BC4U:
			return DDS_ATI1;
		case DDFCC_ATI2:
		case DDFCC_BC5U:
		case DDFCC_A2XY:
			return DDS_ATI2;
		case DDFCC_R16F:
			return DDS_R16F;
		case DDFCC_RG16F:
			return DDS_RG16F;
		case DDFCC_RGBA16F:
			return DDS_RGBA16F;
		case DDFCC_R32F:
			return DDS_R32F;
		case DDFCC_RG32F:
			return DDS_RG32F;
		case DDFCC_RGBA32F:
			return DDS_RGBA32F;
		default:
			return DDS_MAX;
	}
}

// The channel-mask rules, first match wins.
static DDSFormat _masks_to_dds_format(uint32_t p_flags, uint32_t p_bits, uint32_t p_r, uint32_t p_g, uint32_t p_b, uint32_t p_a) {
	if ((p_flags & DDPF_RGB) && (p_flags & DDPF_ALPHAPIXELS)) {
		if (p_bits == 32 && p_r == 0xff0000 && p_g == 0xff00 && p_b == 0xff && p_a == 0xff000000) {
			return DDS_BGRA8;
		} else if (p_bits == 32 && p_r == 0xff && p_g == 0xff00 && p_b == 0xff0000 && p_a == 0xff000000) {
			return DDS_RGBA8;
		} else if (p_bits == 16 && p_r == 0x7c00 && p_g == 0x3e0 && p_b == 0x1f && p_a == 0x8000) {
			return DDS_BGR5A1;
		} else if (p_bits == 32 && p_r == 0x3ff00000 && p_g == 0xffc00 && p_b == 0x3ff && p_a == 0xc0000000) {
			return DDS_BGR10A2;
		} else if (p_bits == 32 && p_r == 0x3ff && p_g == 0xffc00 && p_b == 0x3ff00000 && p_a == 0xc0000000) {
			return DDS_RGB10A2;
		} else if (p_bits == 16 && p_r == 0xf00 && p_g == 0xf0 && p_b == 0xf && p_a == 0xf000) {
			return DDS_BGRA4;
		} else if (p_bits == 16 && p_r == 0xe0 && p_g == 0x1c && p_b == 0x3 && p_a == 0xff00) {
			return DDS_B2GR3A8;
		}
	} else if (p_flags & DDPF_RGB) {
		if (p_bits == 24 && p_r == 0xff0000 && p_g == 0xff00 && p_b == 0xff) {
			return DDS_BGR8;
		} else if (p_bits == 24 && p_r == 0xff && p_g == 0xff00 && p_b == 0xff0000) {
			return DDS_RGB8;
		} else if (p_bits == 16 && p_r == 0xf800 && p_g == 0x7e0 && p_b == 0x1f) {
			return DDS_BGR565;
		} else if (p_bits == 8 && p_r == 0xe0 && p_g == 0x1c && p_b == 0x3) {
			return DDS_B2GR3;
		} else if (p_bits == 32 && p_r == 0xff0000 && p_g == 0xff00 && p_b == 0xff) {
			return DDS_BGRX8;
		} else if (p_bits == 32 && p_r == 0xff && p_g == 0xff00 && p_b == 0xff0000) {
			return DDS_RGBX8;
		}
	} else if ((p_flags & DDPF_ALPHAONLY) && p_bits == 8 && p_a == 0xff) {
		return DDS_LUMINANCE;
	}
	return DDS_MAX;
}

static DDSFormat _luminance_dds_format(uint32_t p_flags, uint32_t p_bits, uint32_t p_r, uint32_t p_a) {
	if (p_flags & DDPF_ALPHAPIXELS) {
		if (p_bits == 16 && p_r == 0xff && p_a == 0xff00) {
			return DDS_LUMINANCE_ALPHA;
		} else if (p_bits == 8 && p_r == 0xf && p_a == 0xf0) {
			return DDS_LUMINANCE_ALPHA_4;
		}
	} else if (p_bits == 8 && p_r == 0xff) {
		return DDS_LUMINANCE;
	}
	return DDS_MAX;
}

// Rewrites the stored pixels of the converting rows in place; the expanding rows run
// from the last pixel backwards in a buffer already sized for the loaded format.
static void _convert_pixels(DDSFormat p_format, uint8_t *p_data, uint64_t p_stored_size) {
	switch (p_format) {
		case DDS_RGBX8:
		case DDS_BGRX8: {
			const bool swap = p_format == DDS_BGRX8;
			const uint64_t count = p_stored_size / 4;
			for (uint64_t i = 0; i < count; i++) {
				const uint8_t c0 = p_data[i * 4 + 0];
				const uint8_t c1 = p_data[i * 4 + 1];
				const uint8_t c2 = p_data[i * 4 + 2];
				p_data[i * 3 + 0] = swap ? c2 : c0;
				p_data[i * 3 + 1] = c1;
				p_data[i * 3 + 2] = swap ? c0 : c2;
			}
		} break;
		case DDS_BGR8: {
			for (uint64_t i = 0; i + 2 < p_stored_size; i += 3) {
				SWAP(p_data[i], p_data[i + 2]);
			}
		} break;
		case DDS_BGRA8: {
			for (uint64_t i = 0; i + 3 < p_stored_size; i += 4) {
				SWAP(p_data[i], p_data[i + 2]);
			}
		} break;
		case DDS_BGR5A1: {
			const uint64_t count = p_stored_size / 2;
			for (uint64_t i = count; i-- > 0;) {
				const uint16_t v = (uint16_t)(p_data[i * 2] | (p_data[i * 2 + 1] << 8));
				p_data[i * 4 + 0] = (uint8_t)(((v >> 10) & 0x1f) << 3);
				p_data[i * 4 + 1] = (uint8_t)(((v >> 5) & 0x1f) << 3);
				p_data[i * 4 + 2] = (uint8_t)((v & 0x1f) << 3);
				p_data[i * 4 + 3] = (v & 0x8000) ? 0xff : 0;
			}
		} break;
		case DDS_B2GR3: {
			for (uint64_t i = p_stored_size; i-- > 0;) {
				const uint8_t v = p_data[i];
				p_data[i * 3 + 0] = v & 0xe0;
				p_data[i * 3 + 1] = (uint8_t)((v << 3) & 0xe0);
				p_data[i * 3 + 2] = (uint8_t)((v & 0x3) << 6);
			}
		} break;
		case DDS_B2GR3A8: {
			const uint64_t count = p_stored_size / 2;
			for (uint64_t i = count; i-- > 0;) {
				const uint8_t v = p_data[i * 2];
				const uint8_t a = p_data[i * 2 + 1];
				p_data[i * 4 + 0] = v & 0xe0;
				p_data[i * 4 + 1] = (uint8_t)((v << 3) & 0xe0);
				p_data[i * 4 + 2] = (uint8_t)((v & 0x3) << 6);
				p_data[i * 4 + 3] = a;
			}
		} break;
		case DDS_BGR10A2:
		case DDS_RGB10A2: {
			const bool bgr = p_format == DDS_BGR10A2;
			const uint64_t count = p_stored_size / 4;
			for (uint64_t i = 0; i < count; i++) {
				const uint32_t v = (uint32_t)p_data[i * 4] | ((uint32_t)p_data[i * 4 + 1] << 8) | ((uint32_t)p_data[i * 4 + 2] << 16) | ((uint32_t)p_data[i * 4 + 3] << 24);
				const uint8_t lo = (v >> 2) & 0xff;
				const uint8_t mid = (v >> 12) & 0xff;
				const uint8_t hi = (v >> 22) & 0xff;
				uint8_t a = (v >> 24) & 0xc0;
				if (a == 0xc0) {
					a = 0xff;
				}
				p_data[i * 4 + 0] = bgr ? hi : lo;
				p_data[i * 4 + 1] = mid;
				p_data[i * 4 + 2] = bgr ? lo : hi;
				p_data[i * 4 + 3] = a;
			}
		} break;
		case DDS_BGRA4: {
			const uint64_t count = p_stored_size / 2;
			for (uint64_t i = 0; i < count; i++) {
				const uint16_t v = (uint16_t)(p_data[i * 2] | (p_data[i * 2 + 1] << 8));
				const uint16_t b = v & 0xf;
				const uint16_t g = (v >> 4) & 0xf;
				const uint16_t r = (v >> 8) & 0xf;
				const uint16_t a = (v >> 12) & 0xf;
				const uint16_t w = (uint16_t)((r << 12) | (g << 8) | (b << 4) | a);
				p_data[i * 2] = w & 0xff;
				p_data[i * 2 + 1] = w >> 8;
			}
		} break;
		case DDS_LUMINANCE_ALPHA_4: {
			for (uint64_t i = p_stored_size; i-- > 0;) {
				const uint8_t v = p_data[i];
				p_data[i * 2 + 0] = (uint8_t)((v & 0xf) * 17);
				p_data[i * 2 + 1] = (uint8_t)((v >> 4) * 17);
			}
		} break;
		default:
			break;
	}
}

static Ref<Image> _dds_load_layer(Ref<FileAccess> p_file, DDSFormat p_dds_format, uint32_t p_width, uint32_t p_height, uint32_t p_mipmaps, uint32_t p_pitch, uint32_t p_flags, const String &p_path) {
	const DDSFormatInfo &info = dds_format_info[p_dds_format];
	uint64_t size = 0;

	if (info.compressed) {
		if (p_width % info.divisor != 0) {
			WARN_PRINT(vformat("%s: DDS width '%d' is not divisible by %d. This is not allowed as per the DDS specification, attempting to load anyway.", p_path, p_width, info.divisor));
		}
		if (p_height % info.divisor != 0) {
			WARN_PRINT(vformat("%s: DDS height '%d' is not divisible by %d. This is not allowed as per the DDS specification, attempting to load anyway.", p_path, p_height, info.divisor));
		}
		for (uint32_t i = 0; i < p_mipmaps; i++) {
			const uint64_t w = MAX(1u, p_width >> i);
			const uint64_t h = MAX(1u, p_height >> i);
			const uint64_t level = MAX((uint64_t)1, (w + 3) / 4) * MAX((uint64_t)1, (h + 3) / 4) * info.block_size;
			if (i == 0) {
				if (p_flags & DDSD_LINEARSIZE) {
					ERR_FAIL_COND_V_MSG(level != p_pitch, Ref<Image>(), "DDS header flags specify that a linear size of the top-level image is present, but the specified size does not match the expected value.");
				} else {
					ERR_FAIL_COND_V_MSG(p_pitch != 0, Ref<Image>(), "DDS header flags specify that no linear size will given for the top-level image, but a non-zero linear size value is present in the header.");
				}
			}
			size += level;
		}
	} else {
		for (uint32_t i = 0; i < p_mipmaps; i++) {
			const uint64_t w = MAX(1u, p_width >> i);
			const uint64_t h = MAX(1u, p_height >> i);
			size += w * h * info.block_size;
		}
	}

	// The sizes come from the header: never allocate for data the file does not hold.
	const uint64_t position = p_file->get_position();
	const uint64_t remaining = p_file->get_length() > position ? p_file->get_length() - position : 0;
	ERR_FAIL_COND_V_MSG(size > remaining, Ref<Image>(), vformat("DDS texture data is shorter than its header declares: '%s'.", p_path));

	uint64_t loaded_size = size;
	switch (p_dds_format) {
		case DDS_B2GR3:
			loaded_size = size * 3;
			break;
		case DDS_BGR5A1:
		case DDS_B2GR3A8:
		case DDS_LUMINANCE_ALPHA_4:
			loaded_size = size * 2;
			break;
		default:
			break;
	}

	Vector<uint8_t> src_data;
	const Error err = src_data.resize((int64_t)loaded_size);
	ERR_FAIL_COND_V(err != OK, Ref<Image>());
	uint8_t *wb = src_data.ptrw();
	p_file->get_buffer(wb, size);

	if (!info.compressed) {
		_convert_pixels(p_dds_format, wb, size);
		if (p_dds_format == DDS_RGBX8 || p_dds_format == DDS_BGRX8) {
			src_data.resize((int64_t)(size / 4 * 3));
		}
	}

	return memnew(Image(p_width, p_height, p_mipmaps > 1, info.format, src_data));
}

Vector<Ref<Image>> _dds_load_images_from_buffer(Ref<FileAccess> p_f, const String &p_path, DDSShape *r_shape) {
	ERR_FAIL_COND_V_MSG(p_f.is_null() || p_f->get_length() == 0, Vector<Ref<Image>>(), "Empty DDS texture file.");

	uint32_t header[32];
	for (uint32_t &word : header) {
		word = p_f->get_32();
	}
	const uint32_t magic = header[0];
	const uint32_t hsize = header[1];
	const uint32_t flags = header[2];
	const uint32_t height = header[3];
	const uint32_t width = header[4];
	const uint32_t pitch = header[5];
	const uint32_t depth = header[6];
	uint32_t mipmaps = header[7];
	const uint32_t format_flags = header[20];
	const uint32_t format_fourcc = header[21];
	const uint32_t format_rgb_bits = header[22];
	const uint32_t format_red_mask = header[23];
	const uint32_t format_green_mask = header[24];
	const uint32_t format_blue_mask = header[25];
	const uint32_t format_alpha_mask = header[26];
	const uint32_t caps_2 = header[28];

	ERR_FAIL_COND_V_MSG(magic != DDS_MAGIC || hsize != DDS_HEADER_SIZE, Vector<Ref<Image>>(), vformat("Invalid or unsupported DDS texture file '%s'.", p_path));

	if (p_f->get_position() < 128) {
		p_f->seek(128);
	}

	uint32_t type = DDST_2D;
	uint64_t layer_count = 1;
	if (caps_2 & DDSC2_CUBEMAP) {
		type = DDST_CUBEMAP;
		layer_count = 6;
	} else if (caps_2 & DDSC2_VOLUME) {
		type = DDST_3D;
		layer_count = depth;
	}

	DDSFormat dds_format = DDS_MAX;
	if (format_flags & DDPF_FOURCC) {
		if (format_fourcc == DDFCC_DX10) {
			const uint32_t dxgi_format = p_f->get_32();
			const uint32_t dimension = p_f->get_32();
			p_f->get_32(); // miscFlag
			const uint32_t array_size = p_f->get_32();
			p_f->get_32(); // miscFlags2

			if (dimension == DX10D_3D) {
				type = DDST_3D;
				layer_count = depth;
			}
			if (array_size > 1) {
				layer_count *= array_size;
				type |= DDST_ARRAY;
			}
			dds_format = _dxgi_to_dds_format(dxgi_format);
		} else {
			dds_format = _fourcc_to_dds_format(format_fourcc);
			ERR_FAIL_COND_V_MSG(dds_format == DDS_MAX, Vector<Ref<Image>>(), vformat("Unrecognized or unsupported FourCC in DDS '%s'.", p_path));
		}
	} else {
		dds_format = _masks_to_dds_format(format_flags, format_rgb_bits, format_red_mask, format_green_mask, format_blue_mask, format_alpha_mask);
	}
	if (dds_format == DDS_MAX) {
		dds_format = _luminance_dds_format(format_flags, format_rgb_bits, format_red_mask, format_alpha_mask);
	}
	ERR_FAIL_COND_V_MSG(dds_format == DDS_MAX, Vector<Ref<Image>>(), vformat("Unrecognized or unsupported color layout in DDS '%s'.", p_path));

	if (!(flags & DDSD_MIPMAPCOUNT)) {
		mipmaps = 1;
	}
	// No Image has more than 25 levels, and a layer without levels holds no data:
	// either count only describes data that cannot exist.
	ERR_FAIL_COND_V_MSG(mipmaps == 0 || mipmaps > 32 || width > (uint32_t)Image::MAX_WIDTH || height > (uint32_t)Image::MAX_HEIGHT, Vector<Ref<Image>>(), vformat("Invalid or unsupported DDS texture file '%s'.", p_path));

	if (r_shape) {
		r_shape->format = dds_format;
		r_shape->width = width;
		r_shape->height = height;
		r_shape->mipmaps = mipmaps;
		r_shape->type = type;
		r_shape->layer_count = (uint32_t)MIN(layer_count, (uint64_t)UINT32_MAX);
	}

	Vector<Ref<Image>> images;
	for (uint64_t i = 0; i < layer_count; i++) {
		Ref<Image> image = _dds_load_layer(p_f, dds_format, width, height, mipmaps, pitch, flags, p_path);
		// A null layer ends the read: the file cannot form a texture.
		ERR_FAIL_COND_V(image.is_null(), Vector<Ref<Image>>());
		images.push_back(image);
	}
	return images;
}

Ref<Image> load_mem_dds(const uint8_t *p_dds, int p_size) {
	ERR_FAIL_NULL_V(p_dds, Ref<Image>());
	ERR_FAIL_COND_V(!p_size, Ref<Image>());
	ERR_FAIL_COND_V(p_size < 0, Ref<Image>());
	Ref<FileAccessMemory> memfile;
	memfile.instantiate();
	const Error open_error = memfile->open_block(const_cast<uint8_t *>(p_dds), (uint64_t)p_size);
	ERR_FAIL_COND_V(open_error != OK, Ref<Image>());

	Vector<Ref<Image>> images = _dds_load_images_from_buffer(memfile, String(), nullptr);
	ERR_FAIL_COND_V_MSG(images.is_empty(), Ref<Image>(), "Failed to load DDS image.");
	return images[0];
}

Ref<Resource> ResourceFormatDDS::load(const String &p_path, const String & /*p_original_path*/, Error *r_error, bool /*p_use_sub_threads*/, float * /*r_progress*/, CacheMode /*p_cache_mode*/) {
	if (r_error) {
		*r_error = ERR_CANT_OPEN;
	}
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (f.is_null()) {
		return Ref<Resource>();
	}
	if (r_error) {
		*r_error = ERR_FILE_CORRUPT;
	}
	DDSShape shape;
	const Vector<Ref<Image>> images = _dds_load_images_from_buffer(f, p_path, &shape);
	ERR_FAIL_COND_V(images.is_empty(), Ref<Resource>());
	if ((shape.type & DDST_TYPE_MASK) == DDST_CUBEMAP) {
		ERR_FAIL_COND_V(shape.layer_count % 6 != 0, Ref<Resource>());
	}
	// The texture resources (2D, array, cube map, 3D) are not part of this build yet:
	// the file reads, but no texture can be made of it.
	if (r_error) {
		*r_error = ERR_UNAVAILABLE;
	}
	return Ref<Resource>();
}

void ResourceFormatDDS::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("dds");
}

bool ResourceFormatDDS::handles_type(const String &p_type) const {
	return ClassDB::is_parent_class(p_type, "Texture");
}

String ResourceFormatDDS::get_resource_type(const String &p_path) const {
	if (p_path.get_extension().to_lower() == "dds") {
		return "Texture";
	}
	return "";
}

ResourceFormatDDS::ResourceFormatDDS() {
	Image::_dds_mem_loader_func = load_mem_dds;
}
