#pragma once

// The byte-level half of the tests' in-memory file systems: a file whose contents live in a
// vector owned by the test's file tree. Subclasses decide how a path opens (and keep the
// vector alive); reading, writing, seeking and the attribute answers are shared.

#include "core/io/file_access.h"

#include <cstdint>
#include <vector>

class TestMemoryFile : public FileAccess {
protected:
	std::vector<uint8_t> *data = nullptr;
	mutable uint64_t pos = 0;
	mutable bool eof = false;

	void _attach(std::vector<uint8_t> *p_data) {
		data = p_data;
		pos = 0;
		eof = false;
	}

public:
	bool is_open() const override { return data != nullptr; }
	void seek(uint64_t p_position) override {
		pos = p_position;
		eof = false;
	}
	void seek_end(int64_t p_position) override { seek(data->size() + p_position); }
	uint64_t get_position() const override { return pos; }
	uint64_t get_length() const override { return data ? data->size() : 0; }
	bool eof_reached() const override { return eof; }
	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override {
		uint64_t n = 0;
		while (n < p_length && pos < data->size()) {
			p_dst[n++] = (*data)[pos++];
		}
		eof = n < p_length;
		return n;
	}
	Error get_error() const override { return eof ? ERR_FILE_EOF : OK; }
	Error resize(int64_t p_length) override {
		data->resize(p_length);
		return OK;
	}
	void flush() override {}
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override {
		if (pos + p_length > data->size()) {
			data->resize(pos + p_length);
		}
		for (uint64_t i = 0; i < p_length; i++) {
			(*data)[pos++] = p_src[i];
		}
		return true;
	}
	void close() override { data = nullptr; }
	uint64_t _get_modified_time(const String &) override { return 0; }
	uint64_t _get_access_time(const String &) override { return 0; }
	uint32_t _get_unix_permissions(const String &) override { return 0; }
	Error _set_unix_permissions(const String &, uint32_t) override { return ERR_UNAVAILABLE; }
	bool _get_hidden_attribute(const String &) override { return false; }
	Error _set_hidden_attribute(const String &, bool) override { return ERR_UNAVAILABLE; }
	bool _get_read_only_attribute(const String &) override { return false; }
	Error _set_read_only_attribute(const String &, bool) override { return ERR_UNAVAILABLE; }
};
