#pragma once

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

} // namespace ServerStandIns
