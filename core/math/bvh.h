#pragma once

// Front end of the paired bounding-volume tree held by the physics broad phases. It
// serialises every operation on one recursive lock and turns item changes into pair and
// unpair events: changed items collect on a list, and checking the list culls each one
// against the trees its mask selects, pairs new overlapping partners and unpairs partners
// that no longer overlap or no longer pass the tests.
//
// PAIR_TEST supplies `static bool user_pair_check(const T *p_a, const T *p_b)`: whether
// two items' owners may pair at all.
//
// The callbacks run under the lock and may call back into the same manager on the same
// thread, so nothing here holds a reference into the pools across a callback.

#include "core/math/bvh_tree.h"
#include "core/os/mutex.h"
#include "core/templates/local_vector.h"
#include "core/typedefs.h"

#include <cstdint>

template <typename T, typename BOUNDS, typename POINT, typename PAIR_TEST, bool THREAD_SAFE = true>
class PairedBVHManager {
public:
	typedef PairedBVHTree<T, BOUNDS, POINT> Tree;
	typedef typename Tree::BoxType BoxType;
	typedef typename Tree::CullQuery CullQuery;

	typedef void *(*PairCallback)(void *p_userdata, uint32_t p_id_a, T *p_object_a, int p_subindex_a, uint32_t p_id_b, T *p_object_b, int p_subindex_b);
	typedef void (*UnpairCallback)(void *p_userdata, uint32_t p_id_a, T *p_object_a, int p_subindex_a, uint32_t p_id_b, T *p_object_b, int p_subindex_b, void *p_pair_data);

	static constexpr uint32_t INVALID = BVHCommon::INVALID;

private:
	PairCallback pair_callback = nullptr;
	UnpairCallback unpair_callback = nullptr;
	void *pair_callback_userdata = nullptr;
	void *unpair_callback_userdata = nullptr;

	Tree tree;

	// Items changed since the last check, each listed at most once per tick.
	LocalVector<uint32_t> changed_items;
	uint32_t tick = 1;

	Mutex mutex;

	// Takes the lock for a scope when the manager is thread-safe.
	struct Locker {
		const Mutex &held;
		explicit Locker(const Mutex &p_mutex) :
				held(p_mutex) {
			if constexpr (THREAD_SAFE) {
				held.lock();
			}
		}
		~Locker() {
			if constexpr (THREAD_SAFE) {
				held.unlock();
			}
		}
		Locker(const Locker &) = delete;
		Locker &operator=(const Locker &) = delete;
	};

	void _mark_changed(uint32_t p_item_id) {
		tree.item_pair_lists[p_item_id].pairing_box = tree.item_get_aabb(p_item_id);
		typename Tree::ItemInfo &info = tree.item_infos[p_item_id];
		if (info.changed_tick != tick) {
			info.changed_tick = tick;
			changed_items.push_back(p_item_id);
		}
	}

	void _check_pairs(bool p_full) {
		if (changed_items.is_empty()) {
			return;
		}
		// Indexed walks throughout: a callback may grow the lists being walked.
		for (uint32_t n = 0; n < changed_items.size(); n++) {
			const uint32_t h = changed_items[n];
			BoxType box;
			box.from(tree.item_pair_lists[h].pairing_box);

			_find_separated(h, box, p_full);

			CullQuery query;
			query.max_results = INT32_MAX;
			query.results = nullptr;
			query.subindices = nullptr;
			query.collision_mask = tree.item_infos[h].collision_mask;
			query.box = box;
			tree.cull_aabb(query, false);

			for (uint32_t i = 0; i < tree.cull_hits.size(); i++) {
				const uint32_t hit = tree.cull_hits[i];
				if (hit != h) {
					_pair_if_new(h, hit);
				}
			}
		}
		changed_items.clear();
		tick++;
	}

	void _find_separated(uint32_t p_item_id, const BoxType &p_box, bool p_full) {
		uint32_t n = 0;
		while (n < tree.item_pair_lists[p_item_id].partners.size()) {
			const uint32_t partner = tree.item_pair_lists[p_item_id].partners[n].handle;
			bool keep = p_box.intersects(_stored_box(partner));
			if (keep && p_full) {
				const typename Tree::ItemInfo &info = tree.item_infos[p_item_id];
				const typename Tree::ItemInfo &partner_info = tree.item_infos[partner];
				const bool tree_ok = (info.collision_mask & (1u << partner_info.tree_id)) || (partner_info.collision_mask & (1u << info.tree_id));
				keep = tree_ok && PAIR_TEST::user_pair_check(info.userdata, partner_info.userdata);
			}
			if (keep || !_unpair(p_item_id, partner)) {
				// A refused unpair must not stall the walk.
				n++;
			}
			// Otherwise the last entry moved into this place: look at it again.
		}
	}

	BoxType _stored_box(uint32_t p_item_id) const {
		BoxType box;
		box.from(tree.item_get_aabb(p_item_id));
		return box;
	}

	void _pair_if_new(uint32_t p_a, uint32_t p_b) {
		T *object_a = tree.item_infos[p_a].userdata;
		T *object_b = tree.item_infos[p_b].userdata;
		if (!PAIR_TEST::user_pair_check(object_a, object_b)) {
			return;
		}
		// Two shapes of one object never pair.
		if (object_a == object_b) {
			return;
		}

		const uint32_t lo = MIN(p_a, p_b);
		const uint32_t hi = MAX(p_a, p_b);

		{
			const typename Tree::ItemPairList &pairs_lo = tree.item_pair_lists[lo];
			const typename Tree::ItemPairList &pairs_hi = tree.item_pair_lists[hi];
			const bool exists = (pairs_lo.partners.size() <= pairs_hi.partners.size()) ? pairs_lo.has_partner(hi) : pairs_hi.has_partner(lo);
			if (exists) {
				return;
			}
		}

		void *pair_data = nullptr;
		if (pair_callback) {
			const typename Tree::ItemInfo info_lo = tree.item_infos[lo];
			const typename Tree::ItemInfo info_hi = tree.item_infos[hi];
			pair_data = pair_callback(pair_callback_userdata, lo, info_lo.userdata, info_lo.subindex, hi, info_hi.userdata, info_hi.subindex);
		}

		tree.item_pair_lists[lo].add_partner(hi, pair_data);
		tree.item_pair_lists[hi].add_partner(lo, pair_data);
	}

	// Returns false when the pair is refused (two shapes of one object), true when it was
	// removed.
	bool _unpair(uint32_t p_a, uint32_t p_b) {
		const uint32_t lo = MIN(p_a, p_b);
		const uint32_t hi = MAX(p_a, p_b);
		const typename Tree::ItemInfo info_lo = tree.item_infos[lo];
		const typename Tree::ItemInfo info_hi = tree.item_infos[hi];
		if (info_lo.userdata == info_hi.userdata && info_lo.userdata != nullptr) {
			return false;
		}

		void *pair_data = tree.item_pair_lists[lo].remove_partner(hi);
		tree.item_pair_lists[hi].remove_partner(lo);

		if (unpair_callback) {
			unpair_callback(unpair_callback_userdata, lo, info_lo.userdata, info_lo.subindex, hi, info_hi.userdata, info_hi.subindex, pair_data);
		}
		return true;
	}

	void _forget_item(uint32_t p_item_id) {
		while (tree.item_pair_lists[p_item_id].partners.size()) {
			const uint32_t partner = tree.item_pair_lists[p_item_id].partners[0].handle;
			if (!_unpair(p_item_id, partner)) {
				// Cannot be paired in the first place; drop the records so the loop ends
				// and no partner keeps a stale handle.
				tree.item_pair_lists[p_item_id].remove_partner(partner);
				tree.item_pair_lists[partner].remove_partner(p_item_id);
			}
		}

		for (uint32_t n = 0; n < changed_items.size();) {
			if (changed_items[n] == p_item_id) {
				changed_items.remove_at_unordered(n);
			} else {
				n++;
			}
		}

		tree.item_infos[p_item_id].changed_tick = 0;
	}

public:
	void set_pair_callback(PairCallback p_callback, void *p_userdata) {
		Locker lock(mutex);
		pair_callback = p_callback;
		pair_callback_userdata = p_userdata;
	}

	void set_unpair_callback(UnpairCallback p_callback, void *p_userdata) {
		Locker lock(mutex);
		unpair_callback = p_callback;
		unpair_callback_userdata = p_userdata;
	}

	uint32_t create(T *p_userdata, const BOUNDS &p_bounds, int p_subindex, uint32_t p_tree_id, uint32_t p_collision_mask) {
		Locker lock(mutex);
		const uint32_t item_id = tree.item_add(p_userdata, p_bounds, p_subindex, p_tree_id, p_collision_mask);
		if (item_id == INVALID) {
			return INVALID;
		}
		_mark_changed(item_id);
		_check_pairs(true);
		return item_id;
	}

	bool move(uint32_t p_item_id, const BOUNDS &p_bounds) {
		Locker lock(mutex);
		if (tree.item_move(p_item_id, p_bounds)) {
			_mark_changed(p_item_id);
			return true;
		}
		return false;
	}

	void set_tree(uint32_t p_item_id, uint32_t p_tree_id, uint32_t p_collision_mask) {
		Locker lock(mutex);
		if (tree.item_set_tree(p_item_id, p_tree_id, p_collision_mask)) {
			_mark_changed(p_item_id);
			_check_pairs(true);
		}
	}

	void erase(uint32_t p_item_id) {
		Locker lock(mutex);
		_forget_item(p_item_id);
		tree.item_remove(p_item_id);
		_check_pairs(true);
	}

	void update() {
		Locker lock(mutex);
		tree.update();
		_check_pairs(false);
	}

	int cull_aabb(const BOUNDS &p_bounds, T **p_results, int p_max_results, int *p_subindices = nullptr, uint32_t p_mask = 0xFFFFFFFF) {
		Locker lock(mutex);
		CullQuery query;
		query.results = p_results;
		query.subindices = p_subindices;
		query.max_results = p_max_results;
		query.collision_mask = p_mask;
		query.box.from(p_bounds);
		tree.cull_aabb(query, true);
		return query.total_hits;
	}

	int cull_segment(const POINT &p_from, const POINT &p_to, T **p_results, int p_max_results, int *p_subindices = nullptr, uint32_t p_mask = 0xFFFFFFFF) {
		Locker lock(mutex);
		CullQuery query;
		query.results = p_results;
		query.subindices = p_subindices;
		query.max_results = p_max_results;
		query.collision_mask = p_mask;
		query.segment_from = p_from;
		query.segment_to = p_to;
		tree.cull_segment(query);
		return query.total_hits;
	}

	int cull_point(const POINT &p_point, T **p_results, int p_max_results, int *p_subindices = nullptr, uint32_t p_mask = 0xFFFFFFFF)
		requires(POINT::AXIS_COUNT == 3)
	{
		Locker lock(mutex);
		CullQuery query;
		query.results = p_results;
		query.subindices = p_subindices;
		query.max_results = p_max_results;
		query.collision_mask = p_mask;
		query.point = p_point;
		tree.cull_point(query);
		return query.total_hits;
	}

	// Accessors read the item records without the lock.
	T *get_userdata(uint32_t p_item_id) const { return tree.item_get_userdata(p_item_id); }
	int get_subindex(uint32_t p_item_id) const { return tree.item_get_subindex(p_item_id); }
	uint32_t get_tree_id(uint32_t p_item_id) const { return tree.item_get_tree_id(p_item_id); }

	// Read access for the owner's diagnostics and for tests.
	const Tree &get_tree() const { return tree; }
	uint32_t get_tick() const { return tick; }

	PairedBVHManager() = default;
	PairedBVHManager(PairCallback p_pair_callback, void *p_pair_userdata, UnpairCallback p_unpair_callback, void *p_unpair_userdata) :
			pair_callback(p_pair_callback),
			unpair_callback(p_unpair_callback),
			pair_callback_userdata(p_pair_userdata),
			unpair_callback_userdata(p_unpair_userdata) {}
};
