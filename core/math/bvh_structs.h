#pragma once

// Records of the paired bounding-volume tree: its box form, nodes, leaves and the
// per-item bookkeeping of the pairing layer.

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"
#include "core/templates/local_vector.h"
#include "core/typedefs.h"

#include <cfloat>
#include <cstdint>

struct BVHCommon {
	// No node, no slot, no root.
	static constexpr uint32_t INVALID = 0xFFFFFFFF;
};

// Box stored as its minimum corner and its negated maximum corner, so that merging is two
// component-wise minimums and containment is one direction of comparison.
template <typename BOUNDS, typename POINT>
struct BVHBox {
	static constexpr int AXES = POINT::AXIS_COUNT;

	POINT min;
	POINT neg_max;

	void from(const BOUNDS &p_bounds) {
		min = p_bounds.position;
		neg_max = -(p_bounds.position + p_bounds.size);
	}

	void to(BOUNDS &r_bounds) const {
		r_bounds.position = min;
		r_bounds.size = calculate_size();
	}

	BOUNDS to_bounds() const {
		BOUNDS b;
		to(b);
		return b;
	}

	POINT calculate_size() const { return -neg_max - min; }

	// Any merge replaces an empty box.
	void set_empty() {
		for (int i = 0; i < AXES; i++) {
			min[i] = FLT_MAX;
			neg_max[i] = FLT_MAX;
		}
	}

	// A NaN component gives way to the other box's, so that one NaN item cannot poison
	// the boxes of the nodes above it (see intersects).
	void merge(const BVHBox &p_o) {
		for (int i = 0; i < AXES; i++) {
			const float new_neg_max = MIN(neg_max[i], p_o.neg_max[i]);
			if (likely(new_neg_max == new_neg_max)) {
				neg_max[i] = new_neg_max;
			}
			const float new_min = MIN(min[i], p_o.min[i]);
			if (likely(new_min == new_min)) {
				min[i] = new_min;
			}
		}
	}

	// Grows by p_change on every side; a negative value shrinks.
	void expand(float p_change) {
		for (int i = 0; i < AXES; i++) {
			min[i] -= p_change;
			neg_max[i] -= p_change;
		}
	}

	// Touching boxes intersect. A NaN component intersects nothing: such an item would
	// otherwise pair with every other item.
	bool intersects(const BVHBox &p_o) const {
		for (int i = 0; i < AXES; i++) {
			if (!(p_o.min[i] <= -neg_max[i])) {
				return false;
			}
			if (!(min[i] <= -p_o.neg_max[i])) {
				return false;
			}
		}
		return true;
	}

	// Whether p_o lies inside this box, boundary included.
	bool is_other_within(const BVHBox &p_o) const {
		for (int i = 0; i < AXES; i++) {
			if (!(min[i] <= p_o.min[i])) {
				return false;
			}
			if (!(neg_max[i] <= p_o.neg_max[i])) {
				return false;
			}
		}
		return true;
	}

	// L1 distance between the doubled centres.
	float find_proximity(const BVHBox &p_o) const {
		float total = 0.0f;
		for (int i = 0; i < AXES; i++) {
			total += Math::abs((min[i] - neg_max[i]) - (p_o.min[i] - p_o.neg_max[i]));
		}
		return total;
	}

	bool intersects_point(const POINT &p_point) const {
		for (int i = 0; i < AXES; i++) {
			if (!(p_point[i] >= min[i] && p_point[i] <= -neg_max[i])) {
				return false;
			}
		}
		return true;
	}

	bool intersects_segment(const POINT &p_from, const POINT &p_to) const {
		return to_bounds().intersects_segment(p_from, p_to);
	}
};

template <typename BOX>
struct BVHTreeNode {
	BOX aabb;
	// Children count (0..2) of an internal node; minus the leaf id for a leaf node.
	int32_t num_children = 0;
	uint32_t parent_id = BVHCommon::INVALID;
	// 32-bit ids: with 16 bits a large or badly spread item set would run past
	// 65535 nodes and silently link the wrong children.
	uint32_t child_ids[2] = { BVHCommon::INVALID, BVHCommon::INVALID };
	int32_t height = 0;

	bool is_leaf() const { return num_children < 0; }
	uint32_t get_leaf_id() const { return (uint32_t)(-num_children); }
	void set_leaf_id(uint32_t p_id) { num_children = -(int32_t)p_id; }

	void clear() {
		num_children = 0;
		parent_id = BVHCommon::INVALID;
		child_ids[0] = BVHCommon::INVALID;
		child_ids[1] = BVHCommon::INVALID;
		height = 0;
		aabb.set_empty();
	}
};

template <typename BOX, int MAX_ITEMS>
struct BVHTreeLeaf {
	uint16_t num_items = 0;
	// Set when a boundary item left: the node's box may be too large until the next update.
	uint16_t dirty = 0;
	uint32_t item_ids[MAX_ITEMS];
	BOX aabbs[MAX_ITEMS];

	uint32_t request_item() {
		if (num_items < MAX_ITEMS) {
			return num_items++;
		}
		ERR_FAIL_V_MSG(0, "BVH request_item error.");
	}

	// The last slot moves into the freed one.
	void remove_item_unordered(uint32_t p_slot) {
		num_items--;
		aabbs[p_slot] = aabbs[num_items];
		item_ids[p_slot] = item_ids[num_items];
	}

	void clear() {
		num_items = 0;
		dirty = 0;
	}
};

struct BVHItemLink {
	// Leaf node holding the item and its slot there.
	uint32_t node_id = BVHCommon::INVALID;
	uint32_t item_id = BVHCommon::INVALID;

	bool is_active() const { return node_id != BVHCommon::INVALID; }
};

template <typename T>
struct BVHItemInfo {
	uint32_t tree_id = 0;
	// Bit n set: the item culls and pairs against tree n.
	uint32_t collision_mask = 0;
	// Tick of the last change; 0 is never.
	uint32_t changed_tick = 0;
	int32_t subindex = 0;
	T *userdata = nullptr;
	uint32_t active_index = 0;
};

template <typename BOUNDS>
struct BVHItemPairList {
	struct Partner {
		uint32_t handle = 0;
		void *data = nullptr;
	};

	BOUNDS pairing_box;
	int32_t partner_count = 0;
	LocalVector<Partner> partners;

	void clear() {
		pairing_box = BOUNDS();
		partner_count = 0;
		partners.clear();
	}

	void add_partner(uint32_t p_handle, void *p_data) {
		partners.push_back({ p_handle, p_data });
		partner_count++;
	}

	// Returns the pair data of the removed entry, null when the handle is absent.
	void *remove_partner(uint32_t p_handle) {
		for (uint32_t n = 0; n < partners.size(); n++) {
			if (partners[n].handle == p_handle) {
				void *data = partners[n].data;
				partners.remove_at_unordered(n);
				partner_count--;
				return data;
			}
		}
		return nullptr;
	}

	bool has_partner(uint32_t p_handle) const {
		for (uint32_t n = 0; n < partners.size(); n++) {
			if (partners[n].handle == p_handle) {
				return true;
			}
		}
		return false;
	}
};
