// Conversions between numbers and their text: fixed and shortest float text,
// integers in any base, byte sizes, padding, and the locale-free parsers.

#include "core/string/ustring.h"

#include "core/string/char_utils.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstring>
#include <limits>

static constexpr int MAX_DECIMALS = 32;

// The overflow limit of the decimal readers: INT64_MAX / 10.
static constexpr uint64_t INT64_MAX_DIV_10 = 922337203685477580ULL;

static String _overflow_message(const String &p_text, bool p_positive) {
	return "Cannot represent " + p_text + " as a 64-bit signed integer, since the value is " + String(p_positive ? "too large." : "too small.");
}

// Magnitude and sign to a signed value; the magnitude was checked against the limits already.
static _FORCE_INLINE_ int64_t _apply_sign(uint64_t p_magnitude, bool p_positive) {
	return p_positive ? (int64_t)p_magnitude : (int64_t)(0 - p_magnitude);
}

/* Number to text */

String String::num(double p_num, int p_decimals) {
	if (std::isnan(p_num)) {
		return "nan";
	}
	if (std::isinf(p_num)) {
		return std::signbit(p_num) ? "-inf" : "inf";
	}

	if (p_decimals < 0) {
		p_decimals = 14;
		const double abs_num = std::fabs(p_num);
		if (abs_num > 10) {
			// Keep about 15 significant digits in total.
			p_decimals -= (int)std::floor(std::log10(abs_num));
		}
	}
	if (p_decimals > MAX_DECIMALS) {
		p_decimals = MAX_DECIMALS;
	}

	// Doubles with 309 integer digits have no fraction, so a cut here only drops zeros.
	char buf[325];
	if (p_decimals >= 0) {
		snprintf(buf, sizeof(buf), "%.*f", p_decimals, p_num);
	} else {
		snprintf(buf, sizeof(buf), "%f", p_num);
	}
	buf[sizeof(buf) - 1] = 0;

	int len = (int)strlen(buf);
	if (strchr(buf, '.')) {
		while (len > 0 && buf[len - 1] == '0') {
			len--;
		}
		if (buf[len - 1] == '.') {
			// Keep one decimal so the text still reads as a float.
			len++;
		}
		buf[len] = 0;
	}
	return String(buf);
}

String String::num_auto(double p_num, bool p_trailing) {
	if (std::isnan(p_num) || std::isinf(p_num)) {
		return num(p_num, 0);
	}
	// The range test keeps the integer conversion defined.
	if (p_num >= -9223372036854775808.0 && p_num < 9223372036854775808.0 && p_num == (double)(int64_t)p_num) {
		String s = num_int64((int64_t)p_num);
		if (p_trailing) {
			s += ".0";
		}
		return s;
	}
	int decimals = 14;
	const double abs_num = std::fabs(p_num);
	if (abs_num > 10) {
		decimals -= (int)std::floor(std::log10(abs_num));
	}
	return num(p_num, decimals);
}

String String::num_auto(float p_num, bool p_trailing) {
	if (std::isnan(p_num) || std::isinf(p_num)) {
		return num(p_num, 0);
	}
	const double value = p_num;
	if (value >= -9223372036854775808.0 && value < 9223372036854775808.0 && value == (double)(int64_t)value) {
		String s = num_int64((int64_t)value);
		if (p_trailing) {
			s += ".0";
		}
		return s;
	}
	int decimals = 6;
	const float abs_num = std::fabs(p_num);
	if (abs_num > 10) {
		decimals -= (int)std::floor(std::log10(abs_num));
	}
	return num(value, decimals);
}

/* Shortest round-trip digits (Grisu2) */

namespace {

// A floating-point value f * 2^e with a 64-bit significand.
struct DiyFP {
	uint64_t f = 0;
	int e = 0;

	constexpr DiyFP() = default;
	constexpr DiyFP(uint64_t p_f, int p_e) :
			f(p_f), e(p_e) {}

	// Exponents must be equal and x.f >= y.f.
	static DiyFP sub(const DiyFP &p_x, const DiyFP &p_y) {
		return DiyFP(p_x.f - p_y.f, p_x.e);
	}

	// The upper 64 bits of the 128-bit product, rounded half up.
	static DiyFP mul(const DiyFP &p_x, const DiyFP &p_y) {
		const unsigned __int128 p = (unsigned __int128)p_x.f * p_y.f + ((unsigned __int128)1 << 63);
		return DiyFP((uint64_t)(p >> 64), p_x.e + p_y.e + 64);
	}

	static DiyFP normalize(DiyFP p_x) {
		while ((p_x.f >> 63) == 0) {
			p_x.f <<= 1;
			p_x.e--;
		}
		return p_x;
	}

	static DiyFP normalize_to(const DiyFP &p_x, int p_target_exponent) {
		const int delta = p_x.e - p_target_exponent;
		return DiyFP(p_x.f << delta, p_target_exponent);
	}
};

struct Boundaries {
	DiyFP w;
	DiyFP minus;
	DiyFP plus;
};

// The value and the midpoints to its neighbours, for a positive finite value.
template <typename T>
Boundaries compute_boundaries(T p_value) {
	static_assert(std::numeric_limits<T>::is_iec559);
	constexpr int precision = std::numeric_limits<T>::digits; // 24 or 53, hidden bit included.
	constexpr int bias = std::numeric_limits<T>::max_exponent - 1 + (precision - 1);
	constexpr int min_exp = 1 - bias;
	constexpr uint64_t hidden_bit = uint64_t(1) << (precision - 1);

	uint64_t bits;
	if constexpr (sizeof(T) == 4) {
		uint32_t b32;
		memcpy(&b32, &p_value, sizeof(b32));
		bits = b32;
	} else {
		memcpy(&bits, &p_value, sizeof(bits));
	}
	const uint64_t biased_e = bits >> (precision - 1);
	const uint64_t fraction = bits & (hidden_bit - 1);

	const DiyFP v = biased_e == 0 ? DiyFP(fraction, min_exp) : DiyFP(fraction + hidden_bit, (int)biased_e - bias);

	// At a power of two the lower neighbour is twice as close.
	const bool lower_boundary_is_closer = fraction == 0 && biased_e > 1;
	const DiyFP m_plus(2 * v.f + 1, v.e - 1);
	const DiyFP m_minus = lower_boundary_is_closer ? DiyFP(4 * v.f - 1, v.e - 2) : DiyFP(2 * v.f - 1, v.e - 1);

	const DiyFP w_plus = DiyFP::normalize(m_plus);
	const DiyFP w_minus = DiyFP::normalize_to(m_minus, w_plus.e);
	return { DiyFP::normalize(v), w_minus, w_plus };
}

struct CachedPower {
	uint64_t f;
	int e;
	int k;
};

// Products with a cached power land the binary exponent in [ALPHA, -32], so the integral
// part of the scaled value fits 32 bits.
constexpr int ALPHA = -60;

// Normalised 10^k for k = -300, -292, ..., 324.
constexpr CachedPower CACHED_POWERS[] = {
	{ 0xAB70FE17C79AC6CA, -1060, -300 },
	{ 0xFF77B1FCBEBCDC4F, -1034, -292 },
	{ 0xBE5691EF416BD60C, -1007, -284 },
	{ 0x8DD01FAD907FFC3C, -980, -276 },
	{ 0xD3515C2831559A83, -954, -268 },
	{ 0x9D71AC8FADA6C9B5, -927, -260 },
	{ 0xEA9C227723EE8BCB, -901, -252 },
	{ 0xAECC49914078536D, -874, -244 },
	{ 0x823C12795DB6CE57, -847, -236 },
	{ 0xC21094364DFB5637, -821, -228 },
	{ 0x9096EA6F3848984F, -794, -220 },
	{ 0xD77485CB25823AC7, -768, -212 },
	{ 0xA086CFCD97BF97F4, -741, -204 },
	{ 0xEF340A98172AACE5, -715, -196 },
	{ 0xB23867FB2A35B28E, -688, -188 },
	{ 0x84C8D4DFD2C63F3B, -661, -180 },
	{ 0xC5DD44271AD3CDBA, -635, -172 },
	{ 0x936B9FCEBB25C996, -608, -164 },
	{ 0xDBAC6C247D62A584, -582, -156 },
	{ 0xA3AB66580D5FDAF6, -555, -148 },
	{ 0xF3E2F893DEC3F126, -529, -140 },
	{ 0xB5B5ADA8AAFF80B8, -502, -132 },
	{ 0x87625F056C7C4A8B, -475, -124 },
	{ 0xC9BCFF6034C13053, -449, -116 },
	{ 0x964E858C91BA2655, -422, -108 },
	{ 0xDFF9772470297EBD, -396, -100 },
	{ 0xA6DFBD9FB8E5B88F, -369, -92 },
	{ 0xF8A95FCF88747D94, -343, -84 },
	{ 0xB94470938FA89BCF, -316, -76 },
	{ 0x8A08F0F8BF0F156B, -289, -68 },
	{ 0xCDB02555653131B6, -263, -60 },
	{ 0x993FE2C6D07B7FAC, -236, -52 },
	{ 0xE45C10C42A2B3B06, -210, -44 },
	{ 0xAA242499697392D3, -183, -36 },
	{ 0xFD87B5F28300CA0E, -157, -28 },
	{ 0xBCE5086492111AEB, -130, -20 },
	{ 0x8CBCCC096F5088CC, -103, -12 },
	{ 0xD1B71758E219652C, -77, -4 },
	{ 0x9C40000000000000, -50, 4 },
	{ 0xE8D4A51000000000, -24, 12 },
	{ 0xAD78EBC5AC620000, 3, 20 },
	{ 0x813F3978F8940984, 30, 28 },
	{ 0xC097CE7BC90715B3, 56, 36 },
	{ 0x8F7E32CE7BEA5C70, 83, 44 },
	{ 0xD5D238A4ABE98068, 109, 52 },
	{ 0x9F4F2726179A2245, 136, 60 },
	{ 0xED63A231D4C4FB27, 162, 68 },
	{ 0xB0DE65388CC8ADA8, 189, 76 },
	{ 0x83C7088E1AAB65DB, 216, 84 },
	{ 0xC45D1DF942711D9A, 242, 92 },
	{ 0x924D692CA61BE758, 269, 100 },
	{ 0xDA01EE641A708DEA, 295, 108 },
	{ 0xA26DA3999AEF774A, 322, 116 },
	{ 0xF209787BB47D6B85, 348, 124 },
	{ 0xB454E4A179DD1877, 375, 132 },
	{ 0x865B86925B9BC5C2, 402, 140 },
	{ 0xC83553C5C8965D3D, 428, 148 },
	{ 0x952AB45CFA97A0B3, 455, 156 },
	{ 0xDE469FBD99A05FE3, 481, 164 },
	{ 0xA59BC234DB398C25, 508, 172 },
	{ 0xF6C69A72A3989F5C, 534, 180 },
	{ 0xB7DCBF5354E9BECE, 561, 188 },
	{ 0x88FCF317F22241E2, 588, 196 },
	{ 0xCC20CE9BD35C78A5, 614, 204 },
	{ 0x98165AF37B2153DF, 641, 212 },
	{ 0xE2A0B5DC971F303A, 667, 220 },
	{ 0xA8D9D1535CE3B396, 694, 228 },
	{ 0xFB9B7CD9A4A7443C, 720, 236 },
	{ 0xBB764C4CA7A44410, 747, 244 },
	{ 0x8BAB8EEFB6409C1A, 774, 252 },
	{ 0xD01FEF10A657842C, 800, 260 },
	{ 0x9B10A4E5E9913129, 827, 268 },
	{ 0xE7109BFBA19C0C9D, 853, 276 },
	{ 0xAC2820D9623BF429, 880, 284 },
	{ 0x80444B5E7AA7CF85, 907, 292 },
	{ 0xBF21E44003ACDD2D, 933, 300 },
	{ 0x8E679C2F5E44FF8F, 960, 308 },
	{ 0xD433179D9C8CB841, 986, 316 },
	{ 0x9E19DB92B4E31BA9, 1013, 324 },
};

constexpr int CACHED_POWERS_MIN_DEC_EXP = -300;
constexpr int CACHED_POWERS_DEC_STEP = 8;

CachedPower get_cached_power_for_binary_exponent(int p_e) {
	// k = ceil((ALPHA - e - 1) * log10(2)), in integer arithmetic.
	const int f = ALPHA - p_e - 1;
	const int k = (f * 78913) / (1 << 18) + static_cast<int>(f > 0);
	const int index = (-CACHED_POWERS_MIN_DEC_EXP + k + (CACHED_POWERS_DEC_STEP - 1)) / CACHED_POWERS_DEC_STEP;
	return CACHED_POWERS[index];
}

// Number of decimal digits of n (n < 10^10) and the power of ten of the first one.
int find_largest_pow10(uint32_t p_n, uint32_t &r_pow10) {
	static constexpr uint32_t POWERS[] = { 1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000 };
	for (int digits = 10; digits > 1; digits--) {
		if (p_n >= POWERS[digits - 1]) {
			r_pow10 = POWERS[digits - 1];
			return digits;
		}
	}
	r_pow10 = 1;
	return 1;
}

void grisu2_round(char *p_buf, int p_len, uint64_t p_dist, uint64_t p_delta, uint64_t p_rest, uint64_t p_ten_k) {
	// Move the last digit down while that brings the result closer to the value and stays inside the interval.
	while (p_rest < p_dist && p_delta - p_rest >= p_ten_k && (p_rest + p_ten_k < p_dist || p_dist - p_rest > p_rest + p_ten_k - p_dist)) {
		p_buf[p_len - 1]--;
		p_rest += p_ten_k;
	}
}

void grisu2_digit_gen(char *p_buffer, int &r_length, int &r_decimal_exponent, DiyFP p_m_minus, DiyFP p_w, DiyFP p_m_plus) {
	uint64_t delta = DiyFP::sub(p_m_plus, p_m_minus).f;
	uint64_t dist = DiyFP::sub(p_m_plus, p_w).f;

	// Split M+ into an integral part p1 and a fractional part p2.
	const DiyFP one(uint64_t(1) << -p_m_plus.e, p_m_plus.e);
	uint32_t p1 = static_cast<uint32_t>(p_m_plus.f >> -one.e);
	uint64_t p2 = p_m_plus.f & (one.f - 1);

	uint32_t pow10;
	const int k = find_largest_pow10(p1, pow10);

	int n = k;
	while (n > 0) {
		const uint32_t d = p1 / pow10;
		const uint32_t r = p1 % pow10;
		p_buffer[r_length++] = static_cast<char>('0' + d);
		p1 = r;
		n--;
		const uint64_t rest = (uint64_t(p1) << -one.e) + p2;
		if (rest <= delta) {
			r_decimal_exponent += n;
			grisu2_round(p_buffer, r_length, dist, delta, rest, uint64_t(pow10) << -one.e);
			return;
		}
		pow10 /= 10;
	}

	int m = 0;
	for (;;) {
		p2 *= 10;
		const uint64_t d = p2 >> -one.e;
		const uint64_t r = p2 & (one.f - 1);
		p_buffer[r_length++] = static_cast<char>('0' + d);
		p2 = r;
		m++;
		delta *= 10;
		dist *= 10;
		if (p2 <= delta) {
			break;
		}
	}
	r_decimal_exponent -= m;
	grisu2_round(p_buffer, r_length, dist, delta, p2, one.f);
}

// Digits of a positive finite value into p_buf (at most 17), and the decimal exponent of the last digit.
template <typename T>
void grisu2(char *p_buf, int &r_len, int &r_decimal_exponent, T p_value) {
	const Boundaries b = compute_boundaries(p_value);
	const CachedPower cached = get_cached_power_for_binary_exponent(b.plus.e);
	const DiyFP c_minus_k(cached.f, cached.e);

	const DiyFP w = DiyFP::mul(b.w, c_minus_k);
	const DiyFP w_minus = DiyFP::mul(b.minus, c_minus_k);
	const DiyFP w_plus = DiyFP::mul(b.plus, c_minus_k);

	// Narrow the interval by one unit on each side to absorb the rounding of the products.
	const DiyFP m_minus(w_minus.f + 1, w_minus.e);
	const DiyFP m_plus(w_plus.f - 1, w_plus.e);

	r_len = 0;
	r_decimal_exponent = -cached.k;
	grisu2_digit_gen(p_buf, r_len, r_decimal_exponent, m_minus, w, m_plus);
}

template <typename T>
String num_scientific_impl(T p_num) {
	if (std::isnan(p_num) || std::isinf(p_num)) {
		return String::num(p_num, 0);
	}

	char buf[64];
	int pos = 0;
	if (std::signbit(p_num)) {
		buf[pos++] = '-';
		p_num = -p_num;
	}
	if (p_num == 0) {
		buf[pos++] = '0';
		String ret;
		ret.append_ascii(buf, pos);
		return ret;
	}

	char digits[32];
	int k = 0;
	int exponent = 0;
	grisu2(digits, k, exponent, p_num);
	const int n = k + exponent; // Position of the decimal point relative to the first digit.

	static constexpr int MIN_EXP = -4;
	static constexpr int MAX_EXP = 15;

	if (k <= n && n <= MAX_EXP) {
		// 1234e2 -> 123400
		memcpy(buf + pos, digits, k);
		pos += k;
		memset(buf + pos, '0', n - k);
		pos += n - k;
	} else if (0 < n && n <= MAX_EXP) {
		// 1234e-2 -> 12.34
		memcpy(buf + pos, digits, n);
		pos += n;
		buf[pos++] = '.';
		memcpy(buf + pos, digits + n, k - n);
		pos += k - n;
	} else if (MIN_EXP < n && n <= 0) {
		// 1234e-6 -> 0.001234
		buf[pos++] = '0';
		buf[pos++] = '.';
		memset(buf + pos, '0', -n);
		pos += -n;
		memcpy(buf + pos, digits, k);
		pos += k;
	} else {
		// 1234e30 -> 1.234e+33
		buf[pos++] = digits[0];
		if (k > 1) {
			buf[pos++] = '.';
			memcpy(buf + pos, digits + 1, k - 1);
			pos += k - 1;
		}
		buf[pos++] = 'e';
		int e = n - 1;
		if (e < 0) {
			buf[pos++] = '-';
			e = -e;
		} else {
			buf[pos++] = '+';
		}
		if (e >= 100) {
			buf[pos++] = static_cast<char>('0' + e / 100);
			e %= 100;
		}
		buf[pos++] = static_cast<char>('0' + e / 10);
		buf[pos++] = static_cast<char>('0' + e % 10);
	}

	String ret;
	ret.append_ascii(buf, pos);
	return ret;
}

} // namespace

String String::num_scientific(double p_num) {
	return num_scientific_impl(p_num);
}

String String::num_scientific(float p_num) {
	return num_scientific_impl(p_num);
}

/* Integers */

static String _num_digits(uint64_t p_magnitude, bool p_negative, int p_base, bool p_capitalize) {
	// 64 binary digits and a sign at most.
	char32_t buf[66];
	int pos = 66;
	const char32_t letter = p_capitalize ? 'A' : 'a';
	do {
		const uint32_t d = (uint32_t)(p_magnitude % (uint64_t)p_base);
		buf[--pos] = d < 10 ? char32_t('0' + d) : char32_t(letter + d - 10);
		p_magnitude /= (uint64_t)p_base;
	} while (p_magnitude);
	if (p_negative) {
		buf[--pos] = '-';
	}
	return String(buf + pos, 66 - pos);
}

String String::num_int64(int64_t p_num, int base, bool p_capitalize) {
	ERR_FAIL_COND_V_MSG(base < 2 || base > 36, "", "Cannot convert to base " + num_int64(base) + ", since the value is " + String(base >= 2 ? "greater than 36." : "less than 2."));
	// The magnitude in unsigned arithmetic also covers the minimum value.
	const uint64_t magnitude = p_num < 0 ? 0 - (uint64_t)p_num : (uint64_t)p_num;
	return _num_digits(magnitude, p_num < 0, base, p_capitalize);
}

String String::num_uint64(uint64_t p_num, int base, bool p_capitalize) {
	ERR_FAIL_COND_V_MSG(base < 2 || base > 36, "", "Cannot convert to base " + num_int64(base) + ", since the value is " + String(base >= 2 ? "greater than 36." : "less than 2."));
	return _num_digits(p_num, false, base, p_capitalize);
}

String int_to_string(int64_t p_val) {
	return String::num_int64(p_val);
}

String uint_to_string(uint64_t p_val) {
	return String::num_uint64(p_val);
}

String real_to_string(double p_val) {
	return String::num(p_val, -1);
}

int String::decimal_length(int64_t p_num) {
	uint64_t magnitude = p_num < 0 ? 0 - (uint64_t)p_num : (uint64_t)p_num;
	int count = p_num < 0 ? 2 : 1;
	while (magnitude >= 10) {
		magnitude /= 10;
		count++;
	}
	return count;
}

String String::humanize_size(uint64_t p_size) {
	static const char *const units[] = { "B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB" };
	uint64_t divisor = 1;
	int unit = 0;
	// The index test comes first: at EiB the next divisor would overflow.
	while (unit < 6 && p_size > divisor * 1024) {
		divisor *= 1024;
		unit++;
	}

	if (unit == 0) {
		return uint_to_string(p_size) + " " + translate_engine_text(units[0], "");
	}

	const double divided = (double)p_size / (double)divisor;
	const int digits = divided < 100 ? 2 : (divided < 1024 ? 1 : 0);
	return num(divided).pad_decimals(digits) + " " + translate_engine_text(units[unit], "");
}

String String::pad_decimals(int p_digits) const {
	String s = *this;
	int c = s.find_char('.');

	if (c == -1) {
		if (p_digits <= 0) {
			return s;
		}
		s += ".";
		c = s.length() - 1;
	} else if (p_digits <= 0) {
		return s.substr(0, c);
	}

	const int decimals = s.length() - (c + 1);
	if (decimals > p_digits) {
		// Cut, not rounded.
		return s.substr(0, c + p_digits + 1);
	}
	if (decimals < p_digits) {
		s += String("0").repeat(p_digits - decimals);
	}
	return s;
}

String String::pad_zeros(int p_digits) const {
	int end = find_char('.');
	if (end == -1) {
		end = length();
	}
	if (end == 0) {
		return *this;
	}

	const char32_t *s = get_data();
	int begin = 0;
	while (begin < end && !is_digit(s[begin])) {
		begin++;
	}

	const int zeros = p_digits - (end - begin);
	if (zeros <= 0) {
		return *this;
	}
	return insert(begin, String("0").repeat(zeros));
}

/* Text to number */

// Reads up to the first "." (or p_len characters): digits are appended, a "-" while the value is 0
// flips the sign and everything else is skipped. p_text gives the input text for the overflow report.
template <typename C, typename TextFn>
static int64_t _to_int(const C *p_str, int p_len, const TextFn &p_text) {
	uint64_t integer = 0;
	bool positive = true;
	for (int i = 0; i < p_len; i++) {
		const char32_t c = (char32_t)p_str[i];
		if (c == '.') {
			break;
		}
		if (is_digit(c)) {
			const bool overflow = integer > INT64_MAX_DIV_10 || (integer == INT64_MAX_DIV_10 && ((positive && c > '7') || (!positive && c > '8')));
			ERR_FAIL_COND_V_MSG(overflow, positive ? 9223372036854775807LL : (-9223372036854775807LL - 1), _overflow_message(p_text(), positive));
			integer = integer * 10 + (c - '0');
		} else if (c == '-' && integer == 0) {
			positive = !positive;
		}
	}
	return _apply_sign(integer, positive);
}

int64_t String::to_int() const {
	if (is_empty()) {
		return 0;
	}
	return _to_int(get_data(), length(), [this]() { return *this; });
}

// Without a length, the text runs to the terminator; the reader itself stops at the first ".".
template <typename C>
static int _text_length(const C *p_str, int p_len) {
	if (p_len >= 0) {
		return p_len;
	}
	int len = 0;
	while (p_str[len] && len < INT32_MAX) {
		len++;
	}
	return len;
}

int64_t String::to_int(const char *p_str, int p_len) {
	if (!p_str) {
		return 0;
	}
	const int len = _text_length(p_str, p_len);
	return _to_int(p_str, len, [p_str, len]() {
		String text;
		text.append_latin1(p_str, len);
		return text;
	});
}

int64_t String::to_int(const char16_t *p_str, int p_len) {
	if (!p_str) {
		return 0;
	}
	const int len = _text_length(p_str, p_len);
	return _to_int(p_str, len, [p_str, len]() {
		String text;
		text.append_utf16(p_str, len);
		return text;
	});
}

int64_t String::to_int(const char32_t *p_str, int p_len, bool p_clamp) {
	if (!p_str || p_len == 0 || p_str[0] == 0) {
		return 0;
	}

	uint64_t integer = 0;
	int sign = 1;
	bool reading = false; // False while skipping to the first sign or digit.
	for (int i = 0; p_len < 0 || i < p_len; i++) {
		const char32_t c = p_str[i];
		if (c == 0) {
			break;
		}
		if (!reading) {
			if (c == '-' || c == '+') {
				sign = c == '-' ? -1 : 1;
				reading = true;
				continue;
			}
			if (!is_digit(c)) {
				continue;
			}
			reading = true;
		}
		if (!is_digit(c)) {
			break;
		}
		const bool overflow = integer > INT64_MAX_DIV_10 || (integer == INT64_MAX_DIV_10 && ((sign == 1 && c > '7') || (sign == -1 && c > '8')));
		if (overflow) {
			if (p_clamp) {
				return sign == 1 ? INT64_MAX : INT64_MIN;
			}
			ERR_FAIL_V_MSG(sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL - 1), _overflow_message(String(p_str, _text_length(p_str, p_len)), sign == 1));
		}
		integer = integer * 10 + (c - '0');
	}
	return _apply_sign(integer, sign == 1);
}

// Steps over a leading '-' and then the "0x"/"0b" style prefix (either case) of a
// non-empty text; returns the sign.
static _FORCE_INLINE_ int _skip_sign_and_prefix(const char32_t *&r_s, int p_len, char32_t p_prefix) {
	int sign = 1;
	if (*r_s == '-') {
		sign = -1;
		r_s++;
	}
	if (p_len > 2 && r_s[0] == '0' && (r_s[1] == p_prefix || r_s[1] == p_prefix - ('a' - 'A'))) {
		r_s += 2;
	}
	return sign;
}

int64_t String::hex_to_int() const {
	if (length() == 0) {
		return 0;
	}
	const char32_t *s = get_data();
	const int sign = _skip_sign_and_prefix(s, length(), 'x');

	uint64_t hex = 0;
	for (; *s; s++) {
		const char32_t c = *s;
		uint64_t n;
		if (is_digit(c)) {
			n = c - '0';
		} else if (c >= 'a' && c <= 'f') {
			n = c - 'a' + 10;
		} else if (c >= 'A' && c <= 'F') {
			n = c - 'A' + 10;
		} else {
			ERR_FAIL_V_MSG(0, "Invalid hexadecimal notation character \"" + chr(c) + "\" (U+" + num_uint64(c, 16, true).lpad(4, "0") + ") in string \"" + *this + "\".");
		}
		// 0x800000000000000 may still take a final 0 when negative: that is the minimum.
		const bool overflow = (hex > 0x7FFFFFFFFFFFFFFULL && !(sign == -1 && hex == 0x800000000000000ULL && c == '0')) || hex > 0x800000000000000ULL;
		ERR_FAIL_COND_V_MSG(overflow, sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL - 1), _overflow_message(*this, sign == 1));
		hex = hex * 16 + n;
	}
	return _apply_sign(hex, sign == 1);
}

int64_t String::bin_to_int() const {
	if (length() == 0) {
		return 0;
	}
	const char32_t *s = get_data();
	const int sign = _skip_sign_and_prefix(s, length(), 'b');

	uint64_t binary = 0;
	for (; *s; s++) {
		const char32_t c = *s;
		if (c != '0' && c != '1') {
			return 0;
		}
		// 0x4000000000000000 may still take a final 0 when negative: that is the minimum.
		const bool overflow = (binary > 0x3FFFFFFFFFFFFFFFULL && !(sign == -1 && binary == 0x4000000000000000ULL && c == '0')) || binary > 0x4000000000000000ULL;
		ERR_FAIL_COND_V_MSG(overflow, sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL - 1), _overflow_message(*this, sign == 1));
		binary = binary * 2 + (c - '0');
	}
	return _apply_sign(binary, sign == 1);
}

/* Floats */

// Locale-independent decimal parser. Keeps up to 18 significant digits and converts them with
// their decimal exponent, correctly rounded.
template <typename C>
static double built_in_strtod(const C *p_string, C **r_end = nullptr) {
	static const int max_exponent = 511;

	const C *p = p_string;
	while (*p == ' ' || *p == '\t' || *p == '\n') {
		p++;
	}

	bool negative = false;
	if (*p == '-') {
		negative = true;
		p++;
	} else if (*p == '+') {
		p++;
	}

	// Mantissa: digits and at most one point.
	const C *mantissa = p;
	int64_t digit_count = 0;
	int64_t point_pos = -1;
	for (;; p++) {
		const char32_t c = (char32_t)*p;
		if (is_digit(c)) {
			digit_count++;
		} else if (c == '.' && point_pos < 0) {
			point_pos = digit_count;
		} else {
			break;
		}
	}
	const C *exponent_mark = p;

	if (digit_count == 0) {
		if (r_end) {
			*r_end = (C *)p_string;
		}
		return 0.0;
	}
	if (point_pos < 0) {
		point_pos = digit_count;
	}

	// Significant digits: leading zeros carry no information, so they do not use up the 18 kept digits.
	uint32_t frac1 = 0;
	uint32_t frac2 = 0;
	int64_t leading_zeros = 0;
	int significant = 0;
	char digits[18];
	{
		for (const C *q = mantissa; q < exponent_mark; q++) {
			if (*q == '.') {
				continue;
			}
			const int d = (int)(*q - '0');
			if (significant == 0 && d == 0) {
				leading_zeros++;
				continue;
			}
			if (significant < 18) {
				digits[significant++] = (char)d;
			}
		}
		const int split = significant > 9 ? significant - 9 : 0;
		for (int i = 0; i < split; i++) {
			frac1 = frac1 * 10 + digits[i];
		}
		for (int i = split; i < significant; i++) {
			frac2 = frac2 * 10 + digits[i];
		}
	}
	double fraction = (1.0e9 * frac1) + frac2;
	int64_t exponent = point_pos - leading_zeros - significant;

	// Exponent; without digits after the mark, the mark is not part of the number.
	p = exponent_mark;
	if (*p == 'E' || *p == 'e') {
		const C *q = p + 1;
		bool exponent_negative = false;
		if (*q == '-') {
			exponent_negative = true;
			q++;
		} else if (*q == '+') {
			q++;
		}
		if (is_digit((char32_t)*q)) {
			int64_t value = 0;
			while (is_digit((char32_t)*q)) {
				// Saturate: anything this large is clamped below anyway.
				if (value < 1000000) {
					value = value * 10 + (*q - '0');
				}
				q++;
			}
			exponent += exponent_negative ? -value : value;
			p = q;
		}
	}

	bool exponent_negative = exponent < 0;
	if (exponent_negative) {
		exponent = -exponent;
	}
	if (exponent > max_exponent) {
		exponent = max_exponent;
		WARN_PRINT("Exponent too high");
	}

	// A zero mantissa stays zero. Otherwise the kept digits and the decimal exponent are
	// converted with correct rounding: scaling by products of powers of ten loses the last
	// bits, and then the shortest text the writer produces would not read back to the same value.
	if (fraction != 0.0) {
		char text[18 + 8];
		int len = 0;
		for (int i = 0; i < significant; i++) {
			text[len++] = (char)('0' + digits[i]);
		}
		text[len++] = 'e';
		if (exponent_negative) {
			text[len++] = '-';
		}
		char exp_digits[8];
		int exp_len = 0;
		for (int64_t e = exponent; e > 0 || exp_len == 0; e /= 10) {
			exp_digits[exp_len++] = (char)('0' + e % 10);
		}
		while (exp_len > 0) {
			text[len++] = exp_digits[--exp_len];
		}
		double value = 0.0;
		const std::from_chars_result res = std::from_chars(text, text + len, value);
		if (res.ec == std::errc::result_out_of_range) {
			value = exponent_negative ? 0.0 : std::numeric_limits<double>::infinity();
		}
		fraction = value;
	}

	if (r_end) {
		*r_end = (C *)p;
	}
	return negative ? -fraction : fraction;
}

double String::to_float() const {
	if (is_empty()) {
		return 0;
	}
	return built_in_strtod<char32_t>(get_data());
}

double String::to_float(const char *p_str) {
	if (!p_str) {
		return 0;
	}
	return built_in_strtod<char>(p_str);
}

double String::to_float(const char16_t *p_str) {
	if (!p_str) {
		return 0;
	}
	return built_in_strtod<char16_t>(p_str);
}

double String::to_float(const char32_t *p_str, const char32_t **r_end) {
	if (!p_str) {
		if (r_end) {
			*r_end = p_str;
		}
		return 0;
	}
	return built_in_strtod<char32_t>(p_str, (char32_t **)r_end);
}

/* Validity tests */

bool String::is_valid_int() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *s = get_data();
	int from = 0;
	if (len != 1 && (s[0] == '+' || s[0] == '-')) {
		from++;
	}
	for (int i = from; i < len; i++) {
		if (!is_digit(s[i])) {
			return false;
		}
	}
	return true;
}

bool String::is_valid_hex_number(bool p_with_prefix) const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *s = get_data();
	int from = 0;
	if (len != 1 && (s[0] == '+' || s[0] == '-')) {
		from++;
	}
	if (p_with_prefix) {
		if (len < 3) {
			return false;
		}
		if (s[from] != '0' || s[from + 1] != 'x') {
			return false;
		}
		from += 2;
		// "-0x" has no digit.
		if (from >= len) {
			return false;
		}
	}
	for (int i = from; i < len; i++) {
		if (!is_hex_digit(s[i])) {
			return false;
		}
	}
	return true;
}

bool String::is_valid_float() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *s = get_data();
	int from = 0;
	if (s[0] == '+' || s[0] == '-') {
		from++;
	}

	bool exponent_found = false;
	bool period_found = false;
	bool sign_found = false;
	bool exponent_values_found = false;
	bool numbers_found = false;

	for (int i = from; i < len; i++) {
		const char32_t c = s[i];
		if (is_digit(c)) {
			if (exponent_found) {
				exponent_values_found = true;
			} else {
				numbers_found = true;
			}
		} else if (numbers_found && !exponent_found && (c == 'e' || c == 'E')) {
			exponent_found = true;
		} else if (!period_found && !exponent_found && c == '.') {
			period_found = true;
		} else if ((c == '-' || c == '+') && exponent_found && !exponent_values_found && !sign_found) {
			sign_found = true;
		} else {
			return false;
		}
	}
	return numbers_found;
}

bool String::is_plain_decimal() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *s = get_data();
	int from = 0;
	if (s[0] == '-') {
		from++;
	}
	bool dot = false;
	for (int i = from; i < len; i++) {
		if (s[i] == '.') {
			if (dot) {
				return false;
			}
			dot = true;
		} else if (!is_digit(s[i])) {
			return false;
		}
	}
	return true;
}
