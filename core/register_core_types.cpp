#include "core/register_core_types.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/core_bind.h"
#include "core/core_bind_engine.h"
#include "core/core_bind_debugger.h"
#include "core/debugger/engine_profiler.h"
#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/input/shortcut.h"
#include "core/io/dtls_server.h"
#include "core/io/http_client.h"
#include "core/io/image.h"
#include "core/io/image_loader.h"
#include "core/io/ip.h"
#include "core/io/packet_peer.h"
#include "core/io/packet_peer_dtls.h"
#include "core/io/packet_peer_udp.h"
#include "core/io/stream_peer.h"
#include "core/io/stream_peer_gzip.h"
#include "core/io/stream_peer_tcp.h"
#include "core/io/stream_peer_tls.h"
#include "core/io/tcp_server.h"
#include "core/io/udp_server.h"
#include "core/core_bind_logger.h"
#include "core/core_bind_resource.h"
#include "core/core_constants.h"
#include "core/core_interned_names.h"
#include "core/crypto/aes_context.h"
#include "core/crypto/crypto.h"
#include "core/crypto/hashing_context.h"
#include "core/extension/script_language_extension.h"
#include "core/extension/zvextension.h"
#include "core/extension/zvextension_manager.h"
#include "core/io/config_file.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/json.h"
#include "core/io/marshalls.h"
#include "core/io/missing_resource.h"
#include "core/io/packed_data_container.h"
#include "core/io/pck_packer.h"
#include "core/io/resource.h"
#include "core/io/resource_format_binary.h"
#include "core/io/resource_importer.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"
#include "core/io/translation_loader_po.h"
#include "core/io/xml_parser.h"
#include "core/math/a_star.h"
#include "core/math/a_star_grid_2d.h"
#include "core/math/expression.h"
#include "core/math/random_number_generator.h"
#include "core/math/triangle_mesh.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/object/script_backtrace.h"
#include "core/object/script_language.h"
#include "core/object/undo_redo.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/main_loop.h"
#include "core/os/time.h"
#include "core/string/optimized_translation.h"
#include "core/string/translation.h"
#include "core/string/translation_domain.h"
#include "core/string/translation_po.h"
#include "core/string/translation_server.h"
#include "core/variant/variant.h"

// Objects owned by the core registration, created by register_core_types and deleted by
// unregister_core_types in the orders the engine relies on.
static Time *_time = nullptr;

static Ref<TranslationLoaderPO> resource_format_po;
static Ref<ResourceFormatSaverBinary> resource_saver_binary;
static Ref<ResourceFormatLoaderBinary> resource_loader_binary;
static Ref<ResourceFormatImporter> resource_format_importer;
static Ref<ResourceFormatImporterSaver> resource_format_importer_saver;
static Ref<ResourceFormatSaverCrypto> resource_format_saver_crypto;
static Ref<ResourceFormatLoaderCrypto> resource_format_loader_crypto;
static Ref<ResourceFormatSaverJSON> resource_saver_json;
static Ref<ResourceFormatLoaderJSON> resource_loader_json;
static Ref<ZVExtensionResourceLoader> resource_loader_zvextension;
static Ref<ResourceFormatLoaderImage> resource_loader_image;

static ResourceUID *resource_uid = nullptr;
static ZVExtensionManager *zvextension_manager = nullptr;

static CoreBind::Geometry2D *_geometry_2d = nullptr;
static CoreBind::Geometry3D *_geometry_3d = nullptr;
static CoreBind::ResourceLoader *_resource_loader = nullptr;
static CoreBind::ResourceSaver *_resource_saver = nullptr;
static CoreBind::OS *_os = nullptr;
static CoreBind::Engine *_engine = nullptr;
static CoreBind::Special::ClassDB *_classdb = nullptr;
static CoreBind::Marshalls *_marshalls = nullptr;
static CoreBind::EngineDebugger *_engine_debugger = nullptr;

static IP *ip = nullptr;

static WorkerThreadPool *worker_thread_pool = nullptr;

static bool _is_core_extensions_registered = false;

void register_core_types() {
	StringName::setup();
	_time = memnew(Time);

	CoreConstants::register_global_constants();
	Variant::register_types();

	CoreInternedNames::create();

	resource_format_po.instantiate();
	ResourceLoader::add_resource_format_loader(resource_format_po);
	resource_saver_binary.instantiate();
	ResourceSaver::add_resource_format_saver(resource_saver_binary);
	resource_loader_binary.instantiate();
	ResourceLoader::add_resource_format_loader(resource_loader_binary);
	resource_format_importer.instantiate();
	ResourceLoader::add_resource_format_loader(resource_format_importer);
	resource_format_importer_saver.instantiate();
	ResourceSaver::add_resource_format_saver(resource_format_importer_saver);
	resource_loader_image.instantiate();
	ResourceLoader::add_resource_format_loader(resource_loader_image);

	ClassDB::register_class<Object>();
	ClassDB::register_abstract_class<Script>();
	ClassDB::register_abstract_class<ScriptLanguage>();
	ClassDB::register_class<ScriptBacktrace>();
	ClassDB::register_class<ScriptExtension>(true);
	ClassDB::register_class<ScriptLanguageExtension>(true);
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<WeakRef>();
	ClassDB::register_class<Resource>();
	ClassDB::register_class<MissingResource>(true);
	ClassDB::register_class<Image>();

	ClassDB::register_class<Shortcut>();
	ClassDB::register_abstract_class<InputEvent>();
	ClassDB::register_abstract_class<InputEventWithModifiers>();
	ClassDB::register_abstract_class<InputEventFromWindow>();
	ClassDB::register_class<InputEventKey>();
	ClassDB::register_class<InputEventShortcut>();
	ClassDB::register_abstract_class<InputEventMouse>();
	ClassDB::register_class<InputEventMouseButton>();
	ClassDB::register_class<InputEventMouseMotion>();
	ClassDB::register_class<InputEventJoypadButton>();
	ClassDB::register_class<InputEventJoypadMotion>();
	ClassDB::register_class<InputEventScreenDrag>();
	ClassDB::register_class<InputEventScreenTouch>();
	ClassDB::register_class<InputEventAction>();
	ClassDB::register_abstract_class<InputEventGesture>();
	ClassDB::register_class<InputEventMagnifyGesture>();
	ClassDB::register_class<InputEventPanGesture>();
	ClassDB::register_class<InputEventMIDI>();

	// Networking.
	ClassDB::register_abstract_class<IP>();
	ClassDB::register_abstract_class<StreamPeer>();
	ClassDB::register_class<StreamPeerExtension>();
	ClassDB::register_class<StreamPeerBuffer>();
	ClassDB::register_class<StreamPeerGZIP>();
	ClassDB::register_class<StreamPeerTCP>();
	ClassDB::register_class<TCPServer>();
	ClassDB::register_abstract_class<PacketPeer>();
	ClassDB::register_class<PacketPeerExtension>();
	ClassDB::register_class<PacketPeerStream>();
	ClassDB::register_class<PacketPeerUDP>();
	ClassDB::register_class<UDPServer>();

	ClassDB::register_abstract_class<WorkerThreadPool>();
	ClassDB::register_custom_instance_class<HTTPClient>();

	// Crypto.
	ClassDB::register_class<HashingContext>();
	ClassDB::register_class<AESContext>();
	ClassDB::register_custom_instance_class<X509Certificate>();
	ClassDB::register_custom_instance_class<CryptoKey>();
	ClassDB::register_abstract_class<TLSOptions>();
	ClassDB::register_custom_instance_class<HMACContext>();
	ClassDB::register_custom_instance_class<Crypto>();
	ClassDB::register_custom_instance_class<StreamPeerTLS>();
	ClassDB::register_custom_instance_class<PacketPeerDTLS>();
	ClassDB::register_custom_instance_class<DTLSServer>();

	resource_format_saver_crypto.instantiate();
	ResourceSaver::add_resource_format_saver(resource_format_saver_crypto);
	resource_format_loader_crypto.instantiate();
	ResourceLoader::add_resource_format_loader(resource_format_loader_crypto);
	resource_saver_json.instantiate();
	ResourceSaver::add_resource_format_saver(resource_saver_json);
	resource_loader_json.instantiate();
	ResourceLoader::add_resource_format_loader(resource_loader_json);

	ClassDB::register_class<MainLoop>();
	ClassDB::register_class<Translation>();
	ClassDB::register_class<TranslationDomain>();
	ClassDB::register_class<OptimizedTranslation>();
	ClassDB::register_class<UndoRedo>();
	ClassDB::register_class<TriangleMesh>();
	ClassDB::register_class<ResourceFormatLoader>();
	ClassDB::register_class<ResourceFormatSaver>();
	ClassDB::register_abstract_class<FileAccess>();
	ClassDB::register_abstract_class<DirAccess>();
	ClassDB::register_class<CoreBind::Thread>();
	ClassDB::register_class<CoreBind::Mutex>();
	ClassDB::register_class<CoreBind::Semaphore>();
	ClassDB::register_class<CoreBind::Logger>(true);
	ClassDB::register_class<XMLParser>();
	ClassDB::register_class<JSON>();
	ClassDB::register_class<ConfigFile>();
	ClassDB::register_class<PCKPacker>();
	ClassDB::register_class<AStar3D>();
	ClassDB::register_class<AStar2D>();
	ClassDB::register_class<AStarGrid2D>();
	ClassDB::register_class<EncodedObjectAsID>();
	ClassDB::register_class<RandomNumberGenerator>();
	ClassDB::register_class<PackedDataContainer>();
	ClassDB::register_abstract_class<PackedDataContainerRef>();
	ClassDB::register_abstract_class<ImageFormatLoader>();
	ClassDB::register_class<ImageFormatLoaderExtension>();
	ClassDB::register_abstract_class<ResourceImporter>();
	ClassDB::register_class<ZVExtension>();
	ClassDB::register_abstract_class<ZVExtensionManager>();
	ClassDB::register_abstract_class<ResourceUID>();
	ClassDB::register_class<EngineProfiler>();

	resource_uid = memnew(ResourceUID);
	zvextension_manager = memnew(ZVExtensionManager);

	resource_loader_zvextension.instantiate();
	ResourceLoader::add_resource_format_loader(resource_loader_zvextension);

	ip = IP::create();

	_geometry_2d = memnew(CoreBind::Geometry2D);
	_geometry_3d = memnew(CoreBind::Geometry3D);
	_resource_loader = memnew(CoreBind::ResourceLoader);
	_resource_saver = memnew(CoreBind::ResourceSaver);
	_os = memnew(CoreBind::OS);
	_engine = memnew(CoreBind::Engine);
	_classdb = memnew(CoreBind::Special::ClassDB);
	_marshalls = memnew(CoreBind::Marshalls);
	_engine_debugger = memnew(CoreBind::EngineDebugger);

	ClassDB::register_native_struct("ObjectID", "uint64_t id = 0", sizeof(ObjectID));
	ClassDB::register_native_struct("AudioFrame", "float left;float right", 8);
	// Registered with its real size: libraries step through arrays of it by this stride.
	ClassDB::register_native_struct("ScriptLanguageExtensionProfilingInfo", "StringName signature;uint64_t call_count;uint64_t total_time;uint64_t self_time", sizeof(ScriptLanguageExtensionProfilingInfo));

	worker_thread_pool = memnew(WorkerThreadPool);
}

void define_core_settings() {
	GLOBAL_DEF(PropertyInfo(Variant::INT, "network/limits/tcp/connect_timeout_seconds", PROPERTY_HINT_RANGE, "1,1800,1"), 30);
	GLOBAL_DEF_RST(PropertyInfo(Variant::INT, "network/limits/packet_peer_stream/max_buffer_po2", PROPERTY_HINT_RANGE, "8,64,1,or_greater"), 16);
	GLOBAL_DEF(PropertyInfo(Variant::STRING, "network/tls/certificate_bundle_override", PROPERTY_HINT_FILE, "*.crt"), "");
	GLOBAL_DEF("threading/worker_pool/max_threads", -1);
	GLOBAL_DEF("threading/worker_pool/low_priority_thread_ratio", 0.3);
}

void register_base_singletons() {
	ClassDB::register_class<CoreBind::Engine>();
	Engine::get_singleton()->add_singleton(Engine::Singleton("Engine", CoreBind::Engine::get_singleton()));
	ClassDB::register_class<ProjectSettings>();
	Engine::get_singleton()->add_singleton(Engine::Singleton("ProjectSettings", ProjectSettings::get_singleton()));
	ClassDB::register_class<CoreBind::OS>();
	Engine::get_singleton()->add_singleton(Engine::Singleton("OS", CoreBind::OS::get_singleton()));
	ClassDB::register_class<Time>();
	Engine::get_singleton()->add_singleton(Engine::Singleton("Time", Time::get_singleton()));
}

void start_core_extensions() {
	ZVExtension::initialize_interface();
	zvextension_manager->load_extensions();
	zvextension_manager->initialize_extensions(ZVExtension::INITIALIZATION_LEVEL_CORE);
	_is_core_extensions_registered = true;
}

void register_core_singletons() {
	ClassDB::register_abstract_class<IP>();
	ClassDB::register_class<CoreBind::Geometry2D>();
	ClassDB::register_class<CoreBind::Geometry3D>();
	ClassDB::register_class<CoreBind::ResourceLoader>();
	ClassDB::register_class<CoreBind::ResourceSaver>();
	ClassDB::register_class<CoreBind::Special::ClassDB>();
	ClassDB::register_class<CoreBind::Marshalls>();
	ClassDB::register_class<TranslationServer>();
	ClassDB::register_abstract_class<Input>();
	ClassDB::register_class<InputMap>();
	ClassDB::register_class<Expression>();
	ClassDB::register_class<CoreBind::EngineDebugger>();

	Engine *engine = Engine::get_singleton();
	engine->add_singleton(Engine::Singleton("IP", IP::get_singleton(), "IP"));
	engine->add_singleton(Engine::Singleton("Geometry2D", CoreBind::Geometry2D::get_singleton()));
	engine->add_singleton(Engine::Singleton("Geometry3D", CoreBind::Geometry3D::get_singleton()));
	engine->add_singleton(Engine::Singleton("ResourceLoader", CoreBind::ResourceLoader::get_singleton()));
	engine->add_singleton(Engine::Singleton("ResourceSaver", CoreBind::ResourceSaver::get_singleton()));
	engine->add_singleton(Engine::Singleton("ClassDB", _classdb));
	engine->add_singleton(Engine::Singleton("Marshalls", CoreBind::Marshalls::get_singleton()));
	engine->add_singleton(Engine::Singleton("TranslationServer", TranslationServer::get_singleton()));
	engine->add_singleton(Engine::Singleton("Input", Input::get_singleton()));
	engine->add_singleton(Engine::Singleton("InputMap", InputMap::get_singleton()));
	engine->add_singleton(Engine::Singleton("EngineDebugger", CoreBind::EngineDebugger::get_singleton()));
	engine->add_singleton(Engine::Singleton("ZVExtensionManager", ZVExtensionManager::get_singleton()));
	engine->add_singleton(Engine::Singleton("ResourceUID", ResourceUID::get_singleton()));
	engine->add_singleton(Engine::Singleton("WorkerThreadPool", WorkerThreadPool::get_singleton()));
}

void stop_core_extensions() {
	if (_is_core_extensions_registered) {
		zvextension_manager->deinitialize_extensions(ZVExtension::INITIALIZATION_LEVEL_CORE);
	}
	ZVExtension::finalize_interface();
}

void unregister_core_types() {
	// The wrappers were published as engine singletons; the engine registry is gone by now.
	memdelete(worker_thread_pool);
	memdelete(_engine_debugger);
	memdelete(_marshalls);
	memdelete(_classdb);
	memdelete(_engine);
	memdelete(_os);
	memdelete(_resource_saver);
	memdelete(_resource_loader);
	memdelete(_geometry_3d);
	memdelete(_geometry_2d);
	memdelete(zvextension_manager);
	memdelete(resource_uid);
	if (ip) {
		memdelete(ip);
		ip = nullptr;
	}

	ResourceLoader::remove_resource_format_loader(resource_loader_image);
	resource_loader_image.unref();
	ResourceSaver::remove_resource_format_saver(resource_saver_binary);
	resource_saver_binary.unref();
	ResourceLoader::remove_resource_format_loader(resource_loader_binary);
	resource_loader_binary.unref();
	ResourceLoader::remove_resource_format_loader(resource_format_importer);
	resource_format_importer.unref();
	ResourceSaver::remove_resource_format_saver(resource_format_importer_saver);
	resource_format_importer_saver.unref();
	ResourceLoader::remove_resource_format_loader(resource_format_po);
	resource_format_po.unref();
	ResourceSaver::remove_resource_format_saver(resource_format_saver_crypto);
	resource_format_saver_crypto.unref();
	ResourceLoader::remove_resource_format_loader(resource_format_loader_crypto);
	resource_format_loader_crypto.unref();
	ResourceSaver::remove_resource_format_saver(resource_saver_json);
	resource_saver_json.unref();
	ResourceLoader::remove_resource_format_loader(resource_loader_json);
	resource_loader_json.unref();
	ResourceLoader::remove_resource_format_loader(resource_loader_zvextension);
	resource_loader_zvextension.unref();

	ClassDB::cleanup_defaults();
	memdelete(_time);
	_time = nullptr;
	ObjectDB::cleanup();

	Variant::unregister_types();
	CoreConstants::unregister_global_constants();
	ResourceCache::clear();
	ClassDB::cleanup();
	CoreInternedNames::free();
	StringName::teardown();
	FileAccessEncrypted::release_random_generator();
}
