#include "scene/register_scene_types.h"

#include "core/object/class_db.h"
#include "scene/array_property_list.h"
#include "scene/main/http_request.h"
#include "scene/main/instance_placeholder.h"
#include "scene/main/multiplayer_api.h"
#include "scene/main/multiplayer_peer.h"
#include "scene/main/node.h"
#include "scene/main/resource_preloader.h"
#include "scene/main/scene_tree.h"
#include "scene/main/status_indicator.h"
#include "scene/main/timer.h"
#include "scene/main/window.h"

void register_scene_types() {
	Node::init_node_hrcr();

	ClassDB::register_class<Node>();
	ClassDB::register_class<Viewport>();
	ClassDB::register_class<Window>();
	ClassDB::register_class<Tween>();
	ClassDB::register_class<SceneTreeTimer>();
	ClassDB::register_class<SceneTree>();
	ClassDB::register_class<Timer>();
	ClassDB::register_class<ResourcePreloader>();
	ClassDB::register_class<HTTPRequest>();
	ClassDB::register_class<StatusIndicator>();
	ClassDB::register_class<InstancePlaceholder>();
	ClassDB::register_class<MissingNode>();

	ClassDB::register_abstract_class<MultiplayerPeer>();
	ClassDB::register_class<MultiplayerPeerExtension>();
	ClassDB::register_abstract_class<MultiplayerAPI>();
	ClassDB::register_class<MultiplayerAPIExtension>();
}

void unregister_scene_types() {
	ArrayPropertyList::release_bases();
}
