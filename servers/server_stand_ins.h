#pragma once

#include "core/io/image.h"
#include "core/math/color.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

// Stands in for the servers that do not exist yet (rendering, audio, physics, navigation,
// text, XR): start-up and the main loop skip their steps, and only what start-up must
// answer from them lives here. Remove each piece when its server arrives.
namespace ServerStandIns {

// The registered audio drivers: only the silent one until the audio server exists.
inline Vector<String> audio_driver_names() {
	Vector<String> names;
	names.push_back("Dummy");
	return names;
}

// What start-up hands the rendering server for the boot splash; kept until that server
// exists to draw it.
struct BootSplash {
	Ref<Image> image;
	Color background;
	bool scale = false;
	bool use_filter = true;
	Color default_clear_color;
};

inline BootSplash &boot_splash() {
	static BootSplash splash;
	return splash;
}

} // namespace ServerStandIns
