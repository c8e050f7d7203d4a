#include "servers/rendering/register_rendering_types.h"

#include "core/object/class_db.h"
#include "servers/rendering/rendering_server.h"

void register_rendering_types() {
	ClassDB::register_abstract_class<RenderingServer>();
}
