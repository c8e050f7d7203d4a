#pragma once

// Overridable virtual methods. A call asks the object's script instance first, then the
// native extension class the object belongs to, and otherwise leaves the result alone
// (reporting once per process for a required virtual that nothing overrides).
//
// A class declares each virtual in its body:
//     ZVVIRTUAL(_can_instantiate, ZVVIRTUAL_REQUIRED | ZVVIRTUAL_CONST, bool())
//     ZVVIRTUAL(_set_source_code, ZVVIRTUAL_REQUIRED, void(const String &))
// and calls it with `_zvvirtual__can_instantiate_call(&result)` or
// `_zvvirtual__set_source_code_call(nullptr, text)`; the call answers whether
// something overrode the virtual.

#include "core/extension/object_zvextension.h"
#include "core/object/method_bind.h"
#include "core/object/script_instance.h"
#include "core/variant/binder_common.h"

#include <atomic>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

enum ZVVirtualFlags : uint32_t {
	ZVVIRTUAL_OPTIONAL = 0,
	ZVVIRTUAL_REQUIRED = 1,
	ZVVIRTUAL_CONST = 2,
};

// The process-wide part of one declared virtual.
struct ZVVirtualSite {
	const StringName &(*name)();
	const char *name_text;
	const char *function;
	const char *file;
	int line;
	uint32_t flags;
	std::atomic<bool> *reported;
};

// The cache value of a lookup that found nothing.
#define ZVVIRTUAL_NOT_FOUND (reinterpret_cast<void *>(~uintptr_t(0)))

// Asks the extension class for its implementation (by name and signature hash where the
// class offers such a lookup); ZVVIRTUAL_NOT_FOUND when it has none.
void *_zvvirtual_lookup(const ObjectZVExtension *p_extension, const StringName &p_name, MethodInfo (*p_make_info)(const StringName &, uint32_t), uint32_t p_flags, const StringName &p_declaring_class);
void _zvvirtual_report_missing(const Object *p_object, const ZVVirtualSite &p_site);
void _zvvirtual_call_extension(const Object *p_object, const StringName &p_name, void *p_cache, const void **p_args, void *r_ret);

// How one declared argument or result type travels: as a Variant to a script instance,
// and in its pointer-call encoding to an extension.
template <typename T>
struct ZVVirtualType {
	typedef std::remove_cv_t<std::remove_reference_t<T>> Plain;
	static constexpr bool OPAQUE_POINTER = std::is_pointer_v<Plain> && !std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<Plain>>>;

	typedef std::conditional_t<std::is_same_v<Plain, bool>, uint8_t,
			std::conditional_t<(std::is_integral_v<Plain> || std::is_enum_v<Plain>), int64_t,
					std::conditional_t<std::is_floating_point_v<Plain>, double, Plain>>>
			Encoded;

	static PropertyInfo info() { return MethodBindTypeInfo<Plain>::info(); }

	static Variant to_variant(const Plain &p_value) {
		if constexpr (OPAQUE_POINTER) {
			return Variant(int64_t(reinterpret_cast<intptr_t>(p_value)));
		} else {
			return VariantReturnFor<Plain>::make(p_value);
		}
	}

	static Plain from_variant(const Variant &p_value) {
		if constexpr (OPAQUE_POINTER) {
			return reinterpret_cast<Plain>(intptr_t(p_value.operator int64_t()));
		} else if constexpr (std::is_same_v<Plain, Variant>) {
			return p_value;
		} else {
			return VariantCaster<Plain>::cast(p_value);
		}
	}

	static Encoded encode(const Plain &p_value) {
		if constexpr (std::is_same_v<Plain, bool>) {
			return p_value ? 1 : 0;
		} else if constexpr (std::is_integral_v<Plain> || std::is_enum_v<Plain>) {
			return static_cast<int64_t>(p_value);
		} else {
			return p_value;
		}
	}

	static Plain decode(const Encoded &p_value) {
		if constexpr (std::is_same_v<Plain, bool>) {
			return p_value != 0;
		} else if constexpr (std::is_enum_v<Plain>) {
			// Enumerations (Error among them) come back in the low 32 bits.
			return static_cast<Plain>(static_cast<int32_t>(p_value & 0xFFFFFFFF));
		} else if constexpr (std::is_integral_v<Plain> || std::is_floating_point_v<Plain>) {
			return static_cast<Plain>(p_value);
		} else {
			return p_value;
		}
	}
};

// Typed arrays are assigned as the arrays they are (they share storage).
template <typename T>
_FORCE_INLINE_ void _zvvirtual_assign(T &r_dst, const T &p_src) {
	if constexpr (_MBIsTypedArray<T>::value) {
		static_cast<Array &>(r_dst) = static_cast<const Array &>(p_src);
	} else {
		r_dst = p_src;
	}
}

template <typename Sig>
struct ZVVirtualCall;

template <typename R, typename... P>
struct ZVVirtualCall<R(P...)> {
	static constexpr int ARG_COUNT = int(sizeof...(P));
	typedef std::conditional_t<std::is_void_v<R>, void, std::remove_cv_t<std::remove_reference_t<R>>> Out;

	// The method record the signature hash is taken from.
	static MethodInfo make_info(const StringName &p_name, uint32_t p_flags) {
		MethodInfo mi;
		mi.name = String(p_name);
		if constexpr (!std::is_void_v<R>) {
			mi.return_info = ZVVirtualType<R>::info();
		}
		(mi.args.push_back(ZVVirtualType<P>::info()), ...);
		mi.flags = METHOD_FLAG_VIRTUAL;
		if (p_flags & ZVVIRTUAL_CONST) {
			mi.flags |= METHOD_FLAG_CONST;
		}
		if (p_flags & ZVVIRTUAL_REQUIRED) {
			mi.flags |= METHOD_FLAG_VIRTUAL_REQUIRED;
		}
		return mi;
	}

	template <size_t... Is>
	static void _call_encoded(const Object *p_object, const StringName &p_name, void *p_cache, Out *r_ret, std::index_sequence<Is...>, const P &...p_args) {
		std::tuple<typename ZVVirtualType<P>::Encoded...> locals{ ZVVirtualType<P>::encode(p_args)... };
		(void)locals; // Unused for a virtual without arguments.
		const void *argptrs[sizeof...(P) + 1] = { static_cast<const void *>(&std::get<Is>(locals))..., nullptr };
		const void **args = sizeof...(P) == 0 ? nullptr : argptrs;
		if constexpr (std::is_void_v<R>) {
			(void)r_ret;
			_zvvirtual_call_extension(p_object, p_name, p_cache, args, nullptr);
		} else {
			typename ZVVirtualType<R>::Encoded ret = typename ZVVirtualType<R>::Encoded();
			_zvvirtual_call_extension(p_object, p_name, p_cache, args, &ret);
			if (r_ret) {
				_zvvirtual_assign<Out>(*r_ret, ZVVirtualType<R>::decode(ret));
			}
		}
	}

	static bool call(const Object *p_object, void *&r_cache, const ZVVirtualSite &p_site, const StringName &p_declaring_class, Out *r_ret, const P &...p_args) {
		const StringName &name = p_site.name();

		if (ScriptInstance *si = p_object->get_script_instance()) {
			Variant vargs[sizeof...(P) + 1] = { ZVVirtualType<P>::to_variant(p_args)..., Variant() };
			const Variant *vptrs[sizeof...(P) + 1];
			for (int i = 0; i < ARG_COUNT + 1; i++) {
				vptrs[i] = &vargs[i];
			}
			Callable::CallError ce;
			const Variant ret = si->callp(name, ARG_COUNT == 0 ? nullptr : vptrs, ARG_COUNT, ce);
			if (ce.error == Callable::CallError::CALL_OK) {
				if constexpr (!std::is_void_v<R>) {
					if (r_ret) {
						_zvvirtual_assign<Out>(*r_ret, ZVVirtualType<R>::from_variant(ret));
					}
				}
				return true;
			}
		}

		if (const ObjectZVExtension *ext = p_object->_get_extension()) {
			if (r_cache == nullptr) {
				r_cache = _zvvirtual_lookup(ext, name, &make_info, p_site.flags, p_declaring_class);
			}
			if (r_cache != ZVVIRTUAL_NOT_FOUND) {
				_call_encoded(p_object, name, r_cache, r_ret, std::index_sequence_for<P...>(), p_args...);
				return true;
			}
		}

		if (p_site.flags & ZVVIRTUAL_REQUIRED) {
			_zvvirtual_report_missing(p_object, p_site);
		}
		return false;
	}
};

template <typename Sig>
using ZVVirtualOut = typename ZVVirtualCall<Sig>::Out;

// Declares one overridable virtual in a class body; m_file is the source named in the
// missing-override report.
#define ZVVIRTUAL_AT(m_file, m_name, m_flags, ...)                                                                         \
	mutable void *_zvvirtual_##m_name = nullptr;                                                                           \
	static const StringName &_zvvirtual_##m_name##_get_name() {                                                            \
		static const StaticStringName name(#m_name);                                                                       \
		return name;                                                                                                       \
	}                                                                                                                      \
	static const ZVVirtualSite &_zvvirtual_##m_name##_site() {                                                             \
		static std::atomic<bool> reported{ false };                                                                        \
		static const ZVVirtualSite site = { &_zvvirtual_##m_name##_get_name, #m_name, "_zvvirtual_" #m_name "_call", m_file, \
			__LINE__, uint32_t(m_flags), &reported };                                                                      \
		return site;                                                                                                       \
	}                                                                                                                      \
	template <typename... A>                                                                                               \
	bool _zvvirtual_##m_name##_call(ZVVirtualOut<__VA_ARGS__> *r_ret, const A &...p_args) const {                          \
		return ZVVirtualCall<__VA_ARGS__>::call(this, _zvvirtual_##m_name, _zvvirtual_##m_name##_site(),                   \
				get_class_static(), r_ret, p_args...);                                                                     \
	}                                                                                                                      \
	bool _zvvirtual_##m_name##_overridden() const {                                                                        \
		return _zvvirtual_is_overridden(this, _zvvirtual_##m_name, _zvvirtual_##m_name##_get_name(),                       \
				&ZVVirtualCall<__VA_ARGS__>::make_info, uint32_t(m_flags), get_class_static());                            \
	}

#define ZVVIRTUAL(m_name, m_flags, ...) ZVVIRTUAL_AT(__FILE__, m_name, m_flags, __VA_ARGS__)

// Whether a script instance method or an extension implementation stands behind a virtual.
bool _zvvirtual_is_overridden(const Object *p_object, void *&r_cache, const StringName &p_name, MethodInfo (*p_make_info)(const StringName &, uint32_t), uint32_t p_flags, const StringName &p_declaring_class);
