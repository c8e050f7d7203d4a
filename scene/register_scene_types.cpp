#include "scene/register_scene_types.h"

#include "core/io/resource_format_binary.h"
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
#include "scene/resources/packed_scene.h"
#include "scene/resources/resource_format_text.h"

static Ref<ResourceFormatLoaderText> resource_loader_text;
static Ref<ResourceFormatSaverText> resource_saver_text;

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
	ClassDB::register_class<SceneState>();
	ClassDB::register_class<PackedScene>();
	ClassDB::add_resource_base_extension("scn", "PackedScene");
	ClassDB::register_class<ResourceFormatLoaderText>();
	ClassDB::register_class<ResourceFormatSaverText>();

	resource_loader_text.instantiate();
	ResourceLoader::add_resource_format_loader(resource_loader_text, true);
	resource_saver_text.instantiate();
	ResourceSaver::add_resource_format_saver(resource_saver_text, true);
	ResourceFormatLoaderBinary::scene_classes_used = &PackedScene::collect_classes_used;

	ClassDB::register_abstract_class<MultiplayerPeer>();
	ClassDB::register_class<MultiplayerPeerExtension>();
	ClassDB::register_abstract_class<MultiplayerAPI>();
	ClassDB::register_class<MultiplayerAPIExtension>();
}

void unregister_scene_types() {
	ResourceFormatLoaderBinary::scene_classes_used = nullptr;
	if (resource_loader_text.is_valid()) {
		ResourceLoader::remove_resource_format_loader(resource_loader_text);
		resource_loader_text.unref();
	}
	if (resource_saver_text.is_valid()) {
		ResourceSaver::remove_resource_format_saver(resource_saver_text);
		resource_saver_text.unref();
	}
	ArrayPropertyList::release_bases();
}
