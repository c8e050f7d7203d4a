#pragma once

// Loads gettext catalogues, the ".po" text form and the compiled ".mo" form, into a
// TranslationPO whose locale comes from the catalogue's header.

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/string/translation.h"

class TranslationLoaderPO : public ResourceFormatLoader {
	// Both forms read from the open file; p_path names it in messages.
	static bool _load_mo(Ref<FileAccess> f, const String &p_path, const Ref<class TranslationPO> &p_translation, String &r_config);
	static bool _load_po(Ref<FileAccess> f, const String &p_path, const Ref<class TranslationPO> &p_translation, String &r_config);
	static Ref<Resource> _load_translation(Ref<FileAccess> f, const String &p_path, Error *r_error);

public:
	static Ref<Resource> load_translation(Ref<FileAccess> f, Error *r_error = nullptr);

	virtual Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	virtual void get_recognized_extensions(List<String> *p_extensions) const override;
	virtual bool handles_type(const String &p_type) const override;
	virtual String get_resource_type(const String &p_path) const override;

	TranslationLoaderPO() {}
};
