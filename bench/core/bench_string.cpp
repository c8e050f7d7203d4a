// String against the standard library's strings for the common text operations.

#include "core/string/ustring.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Mixed text: mostly ASCII with some two-, three- and four-byte UTF-8 characters.
std::u32string make_text(int p_chars) {
	static const char32_t pool[] = U"The quick brown fox jumps over the lazy dog, caf\u00e9 \u20ac \U0001F600 ";
	const size_t pool_len = sizeof(pool) / sizeof(pool[0]) - 1;
	std::u32string text;
	text.reserve(p_chars);
	for (int i = 0; i < p_chars; i++) {
		text.push_back(pool[i % pool_len]);
	}
	return text;
}

std::string to_utf8(const std::u32string &p_text) {
	const String s(p_text.c_str());
	const CharString cs = s.utf8();
	return std::string(cs.get_data(), cs.length());
}

void BM_String_Concat(benchmark::State &state) {
	const String piece = "piece of text ";
	for (auto _ : state) {
		String s;
		for (int i = 0; i < state.range(0); i++) {
			s += piece;
		}
		benchmark::DoNotOptimize(s.ptr());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_String_Concat)->Arg(16)->Arg(1024);

void BM_StdU32_Concat(benchmark::State &state) {
	const std::u32string piece = U"piece of text ";
	for (auto _ : state) {
		std::u32string s;
		for (int i = 0; i < state.range(0); i++) {
			s += piece;
		}
		benchmark::DoNotOptimize(s.data());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdU32_Concat)->Arg(16)->Arg(1024);

void BM_StdString_Concat(benchmark::State &state) {
	const std::string piece = "piece of text ";
	for (auto _ : state) {
		std::string s;
		for (int i = 0; i < state.range(0); i++) {
			s += piece;
		}
		benchmark::DoNotOptimize(s.data());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdString_Concat)->Arg(16)->Arg(1024);

void BM_String_Find(benchmark::State &state) {
	const String text = String(make_text((int)state.range(0)).c_str()) + "needle";
	const String needle = "needle";
	for (auto _ : state) {
		benchmark::DoNotOptimize(text.find(needle));
	}
	state.SetBytesProcessed(state.iterations() * state.range(0) * sizeof(char32_t));
}
BENCHMARK(BM_String_Find)->Arg(1 << 10)->Arg(1 << 16);

void BM_StdU32_Find(benchmark::State &state) {
	const std::u32string text = make_text((int)state.range(0)) + U"needle";
	const std::u32string needle = U"needle";
	for (auto _ : state) {
		benchmark::DoNotOptimize(text.find(needle));
	}
	state.SetBytesProcessed(state.iterations() * state.range(0) * sizeof(char32_t));
}
BENCHMARK(BM_StdU32_Find)->Arg(1 << 10)->Arg(1 << 16);

void BM_String_Split(benchmark::State &state) {
	const String text = String("alpha,beta,gamma,delta,").repeat((int)state.range(0));
	for (auto _ : state) {
		const Vector<String> parts = text.split(",");
		benchmark::DoNotOptimize(parts.ptr());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0) * 4);
}
BENCHMARK(BM_String_Split)->Arg(16)->Arg(1024);

void BM_StdU32_Split(benchmark::State &state) {
	std::u32string text;
	for (int i = 0; i < state.range(0); i++) {
		text += U"alpha,beta,gamma,delta,";
	}
	for (auto _ : state) {
		std::vector<std::u32string> parts;
		size_t from = 0;
		while (true) {
			const size_t end = text.find(U',', from);
			if (end == std::u32string::npos) {
				parts.push_back(text.substr(from));
				break;
			}
			parts.push_back(text.substr(from, end - from));
			from = end + 1;
		}
		benchmark::DoNotOptimize(parts.data());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0) * 4);
}
BENCHMARK(BM_StdU32_Split)->Arg(16)->Arg(1024);

void BM_String_EncodeUtf8(benchmark::State &state) {
	const String text(make_text((int)state.range(0)).c_str());
	for (auto _ : state) {
		const CharString cs = text.utf8();
		benchmark::DoNotOptimize(cs.ptr());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_String_EncodeUtf8)->Arg(1 << 10)->Arg(1 << 16);

void BM_String_DecodeUtf8(benchmark::State &state) {
	const std::string bytes = to_utf8(make_text((int)state.range(0)));
	for (auto _ : state) {
		const String s = String::utf8(bytes.data(), (int)bytes.size());
		benchmark::DoNotOptimize(s.ptr());
	}
	state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_String_DecodeUtf8)->Arg(1 << 10)->Arg(1 << 16);

// Reference: a plain loop into std::string / std::u32string without validation reports.
void BM_StdU32_EncodeUtf8(benchmark::State &state) {
	const std::u32string text = make_text((int)state.range(0));
	for (auto _ : state) {
		std::string out;
		out.reserve(text.size() * 4);
		for (char32_t c : text) {
			if (c < 0x80) {
				out.push_back((char)c);
			} else if (c < 0x800) {
				out.push_back((char)(0xC0 | (c >> 6)));
				out.push_back((char)(0x80 | (c & 0x3F)));
			} else if (c < 0x10000) {
				out.push_back((char)(0xE0 | (c >> 12)));
				out.push_back((char)(0x80 | ((c >> 6) & 0x3F)));
				out.push_back((char)(0x80 | (c & 0x3F)));
			} else {
				out.push_back((char)(0xF0 | (c >> 18)));
				out.push_back((char)(0x80 | ((c >> 12) & 0x3F)));
				out.push_back((char)(0x80 | ((c >> 6) & 0x3F)));
				out.push_back((char)(0x80 | (c & 0x3F)));
			}
		}
		benchmark::DoNotOptimize(out.data());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdU32_EncodeUtf8)->Arg(1 << 10)->Arg(1 << 16);

void BM_StdU32_DecodeUtf8(benchmark::State &state) {
	const std::string bytes = to_utf8(make_text((int)state.range(0)));
	for (auto _ : state) {
		std::u32string out;
		out.reserve(bytes.size());
		const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes.data());
		const unsigned char *end = p + bytes.size();
		while (p < end) {
			const unsigned char c = *p;
			if (c < 0x80) {
				out.push_back(c);
				p += 1;
			} else if (c < 0xE0) {
				out.push_back(((c & 0x1F) << 6) | (p[1] & 0x3F));
				p += 2;
			} else if (c < 0xF0) {
				out.push_back(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
				p += 3;
			} else {
				out.push_back(((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F));
				p += 4;
			}
		}
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_StdU32_DecodeUtf8)->Arg(1 << 10)->Arg(1 << 16);

} // namespace
