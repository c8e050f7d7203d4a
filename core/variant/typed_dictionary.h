#pragma once

// Dictionaries with typed keys and values, as engine interfaces take and return them:
// a Dictionary typed right after construction (see ContainerElementType).

#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"

template <typename K, typename V>
class TypedDictionary : public Dictionary {
	_FORCE_INLINE_ void _make_typed() {
		set_typed(ContainerElementType<K>::type, ContainerElementType<K>::class_name(), Variant(), ContainerElementType<V>::type, ContainerElementType<V>::class_name(), Variant());
	}

public:
	// Shares the dictionary when it is typed the same way, else copies it in with the
	// key and value checks (reporting what does not fit).
	_FORCE_INLINE_ void operator=(const Dictionary &p_dictionary) {
		if (is_same_typed(p_dictionary)) {
			Dictionary::operator=(p_dictionary);
		} else {
			TypedDictionary<K, V> converted(p_dictionary);
			Dictionary::operator=(converted);
		}
	}
	_FORCE_INLINE_ TypedDictionary(const TypedDictionary<K, V> &p_dictionary) :
			Dictionary(p_dictionary) {}
	_FORCE_INLINE_ TypedDictionary(const Dictionary &p_dictionary) {
		_make_typed();
		if (is_same_typed(p_dictionary)) {
			Dictionary::operator=(p_dictionary);
		} else {
			assign(p_dictionary);
		}
	}
	_FORCE_INLINE_ TypedDictionary(std::initializer_list<KeyValue<Variant, Variant>> p_init) {
		_make_typed();
		assign(Dictionary(p_init));
	}
	_FORCE_INLINE_ TypedDictionary() {
		_make_typed();
	}
};
