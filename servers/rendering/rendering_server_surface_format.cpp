#include "servers/rendering/rendering_server.h"

namespace {

// 16-bit indices reach vertex 65535, so up to 65536 vertices use them; an empty
// surface counts as the wide case.
uint32_t index_element_size(int p_vertex_len) {
	return (p_vertex_len > 0 && p_vertex_len <= (1 << 16)) ? 2 : 4;
}

uint32_t custom_element_size(uint64_t p_format, int p_channel) {
	static const uint32_t sizes[RenderingServer::ARRAY_CUSTOM_MAX] = { 4, 4, 4, 8, 4, 8, 12, 16 };
	const uint32_t shift = RenderingServer::ARRAY_FORMAT_CUSTOM_BASE + RenderingServer::ARRAY_FORMAT_CUSTOM_BITS * p_channel;
	return sizes[(p_format >> shift) & RenderingServer::ARRAY_FORMAT_CUSTOM_MASK];
}

} // namespace

void RenderingServer::mesh_surface_make_offsets_from_format(uint64_t p_format, int p_vertex_len, int p_index_len, uint32_t *r_offsets, uint32_t &r_vertex_element_size, uint32_t &r_normal_element_size, uint32_t &r_attrib_element_size, uint32_t &r_skin_element_size) const {
	r_vertex_element_size = 0;
	r_normal_element_size = 0;
	r_attrib_element_size = 0;
	r_skin_element_size = 0;

	const bool compressed = p_format & ARRAY_FLAG_COMPRESS_ATTRIBUTES;

	for (int i = 0; i < ARRAY_MAX; i++) {
		r_offsets[i] = 0;

		uint32_t *stream = nullptr;
		if (i == ARRAY_VERTEX) {
			stream = &r_vertex_element_size;
		} else if (i <= ARRAY_TANGENT) {
			stream = &r_normal_element_size;
		} else if (i <= ARRAY_CUSTOM3) {
			stream = &r_attrib_element_size;
		} else {
			stream = &r_skin_element_size;
		}

		if (!(p_format & (1ULL << i))) {
			continue;
		}

		uint32_t elem_size = 0;
		switch (i) {
			case ARRAY_VERTEX:
				elem_size = (p_format & (ARRAY_FLAG_USE_2D_VERTICES | ARRAY_FLAG_COMPRESS_ATTRIBUTES)) ? 8 : 12;
				break;
			case ARRAY_NORMAL:
				elem_size = 4;
				break;
			case ARRAY_TANGENT:
				// A compressed tangent travels as the angle in the position's fourth component.
				elem_size = compressed ? 0 : 4;
				break;
			case ARRAY_COLOR:
				elem_size = 4;
				break;
			case ARRAY_TEX_UV:
			case ARRAY_TEX_UV2:
				elem_size = compressed ? 4 : 8;
				break;
			case ARRAY_CUSTOM0:
			case ARRAY_CUSTOM1:
			case ARRAY_CUSTOM2:
			case ARRAY_CUSTOM3:
				elem_size = custom_element_size(p_format, i - ARRAY_CUSTOM0);
				break;
			case ARRAY_BONES:
			case ARRAY_WEIGHTS:
				elem_size = (p_format & ARRAY_FLAG_USE_8_BONE_WEIGHTS) ? 16 : 8;
				break;
			case ARRAY_INDEX:
				// Indices live in their own buffer: the offset slot carries the index size.
				if (p_index_len <= 0) {
					ERR_PRINT("index_array_len==NO_INDEX_ARRAY");
				} else {
					r_offsets[i] = index_element_size(p_vertex_len);
				}
				continue;
		}

		r_offsets[i] = *stream;
		if (i == ARRAY_NORMAL || i == ARRAY_TANGENT) {
			// The normal block follows the whole position block.
			r_offsets[i] += p_vertex_len * r_vertex_element_size;
		}
		*stream += elem_size;
	}
}

namespace {

// The layout of a surface without its index buffer, which the offset and stride
// queries are answered from.
struct SurfaceLayout {
	uint32_t offsets[RenderingServer::ARRAY_MAX];
	uint32_t vertex_stride = 0;
	uint32_t normal_tangent_stride = 0;
	uint32_t attribute_stride = 0;
	uint32_t skin_stride = 0;

	SurfaceLayout(const RenderingServer *p_server, uint64_t p_format, int p_vertex_len) {
		p_server->mesh_surface_make_offsets_from_format(p_format & ~uint64_t(RenderingServer::ARRAY_FORMAT_INDEX), p_vertex_len, 0, offsets, vertex_stride, normal_tangent_stride, attribute_stride, skin_stride);
	}
};

} // namespace

uint32_t RenderingServer::mesh_surface_get_format_offset(uint64_t p_format, int p_vertex_len, int p_array_index) const {
	ERR_FAIL_INDEX_V(p_array_index, ARRAY_MAX, 0);
	return SurfaceLayout(this, p_format, p_vertex_len).offsets[p_array_index];
}

uint32_t RenderingServer::mesh_surface_get_format_vertex_stride(uint64_t p_format, int p_vertex_len) const {
	return SurfaceLayout(this, p_format, p_vertex_len).vertex_stride;
}

uint32_t RenderingServer::mesh_surface_get_format_normal_tangent_stride(uint64_t p_format, int p_vertex_len) const {
	return SurfaceLayout(this, p_format, p_vertex_len).normal_tangent_stride;
}

uint32_t RenderingServer::mesh_surface_get_format_attribute_stride(uint64_t p_format, int p_vertex_len) const {
	return SurfaceLayout(this, p_format, p_vertex_len).attribute_stride;
}

uint32_t RenderingServer::mesh_surface_get_format_skin_stride(uint64_t p_format, int p_vertex_len) const {
	return SurfaceLayout(this, p_format, p_vertex_len).skin_stride;
}

uint32_t RenderingServer::mesh_surface_get_format_index_stride(uint64_t p_format, int p_vertex_len) const {
	if (!(p_format & ARRAY_FORMAT_INDEX)) {
		return 0;
	}
	return index_element_size(p_vertex_len);
}
