#pragma once

// Build identity shown by --version, the start-up header and the help.

#define ZALVO_VERSION_NAME "Zalvo Engine"
#define ZALVO_VERSION_STATUS "stable"
#define ZALVO_VERSION_BUILD "custom_build"
// major.minor.patch.status.build
#define ZALVO_VERSION_FULL_BUILD "4.5.1.stable.custom_build"
#define ZALVO_VERSION_WEBSITE "https://zalvoengine.org"

// Source revision (40 hex characters, or empty when unknown) and build time (Unix seconds, 0 when unknown).
#ifndef ZALVO_VERSION_HASH
#define ZALVO_VERSION_HASH ""
#endif
#ifndef ZALVO_VERSION_TIMESTAMP
#define ZALVO_VERSION_TIMESTAMP 0
#endif
