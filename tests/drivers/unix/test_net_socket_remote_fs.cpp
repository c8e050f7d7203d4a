#include "core/io/compression.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/remote_filesystem_client.h"
#include "core/io/stream_peer_tcp.h"
#include "core/io/tcp_server.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"
#include "drivers/unix/net_socket_unix.h"
#include "platform/linux/os_linux.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string S(const String &p_s) {
	return p_s.utf8().get_data();
}

// What the client sent, as the server read it.
struct Request {
	std::string magic;
	int32_t version = 0;
	std::vector<uint8_t> password;
	std::vector<std::string> tags;
	int32_t list_size = -1;
	std::string list;
};

// One file record of the answer; content is left out for a time of 0.
struct Answer {
	std::string path;
	uint64_t time;
	std::string content;
};

// A one-connection file server on loopback, run on its own thread.
class FakeFileServer {
public:
	Ref<TCPServer> server;
	std::thread thread;
	Request request;
	std::vector<Answer> answers;
	// When set, the connection closes after this many content bodies.
	int close_after_contents = -1;
	// When set, the connection closes right after the request is read.
	bool close_before_answer = false;
	std::atomic<bool> done{ false };

	int start() {
		server.instantiate();
		EXPECT_EQ(server->listen(0, IPAddress("127.0.0.1")), OK);
		thread = std::thread([this]() { run(); });
		return server->get_local_port();
	}

	void join() {
		if (thread.joinable()) {
			thread.join();
		}
	}

	void run() {
		Ref<StreamPeerTCP> peer;
		for (int i = 0; i < 5000 && peer.is_null(); i++) {
			peer = server->take_connection();
			if (peer.is_null()) {
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			}
		}
		if (peer.is_null()) {
			done = true;
			return;
		}
		uint8_t magic[4] = {};
		peer->get_data(magic, 4);
		request.magic.assign((const char *)magic, 4);
		request.version = peer->get_32();
		request.password.resize(32);
		peer->get_data(request.password.data(), 32);
		const int32_t tag_count = peer->get_32();
		for (int i = 0; i < tag_count && i < 16; i++) {
			request.tags.push_back(S(peer->get_utf8_string()));
		}
		request.list_size = peer->get_32();
		if (request.list_size > 0) {
			const int32_t compressed_size = peer->get_32();
			std::vector<uint8_t> compressed(compressed_size);
			peer->get_data(compressed.data(), compressed_size);
			std::vector<uint8_t> list(request.list_size);
			const int64_t n = Compression::decompress(list.data(), list.size(), compressed.data(), compressed.size(), Compression::MODE_ZSTD);
			if (n == request.list_size) {
				request.list.assign((const char *)list.data(), list.size());
			}
		}

		if (close_before_answer) {
			peer->disconnect_from_host();
			done = true;
			return;
		}
		peer->put_u32((uint32_t)answers.size());
		for (const Answer &a : answers) {
			peer->put_utf8_string(String::utf8(a.path.c_str()));
			peer->put_u64(a.time);
		}
		int sent = 0;
		for (const Answer &a : answers) {
			if (a.time == 0) {
				continue;
			}
			if (sent == close_after_contents) {
				// Announce a body and stop half-way.
				peer->put_u64(1000);
				peer->put_data((const uint8_t *)"xx", 2);
				break;
			}
			peer->put_u64(a.content.size());
			peer->put_data((const uint8_t *)a.content.data(), (int)a.content.size());
			sent++;
		}
		peer->disconnect_from_host();
		done = true;
	}
};

class RemoteFsSyncTest : public testing::Test {
protected:
	static OS_Linux *os;
	std::string tmp;
	FileAccess::CreateFunc saved_fa[FileAccess::ACCESS_MAX] = {};
	DirAccess::CreateFunc saved_da[DirAccess::ACCESS_MAX] = {};
	RemoteFilesystemClient client;

	static void SetUpTestSuite() {
		if (!OS::get_singleton()) {
			os = new OS_Linux;
		}
	}
	static void TearDownTestSuite() {
		delete os;
		os = nullptr;
	}

	void SetUp() override {
		char templ[] = "/tmp/zv_remotefs_XXXXXX";
		ASSERT_NE(mkdtemp(templ), nullptr);
		tmp = templ;
		fs::create_directories(tmp + "/project");
		for (int i = 0; i < FileAccess::ACCESS_MAX; i++) {
			saved_fa[i] = FileAccess::factory_for((FileAccess::AccessType)i);
		}
		for (int i = 0; i < DirAccess::ACCESS_MAX; i++) {
			saved_da[i] = DirAccess::factory_for((DirAccess::AccessType)i);
		}
		FileAccessUnix::setup();
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_FILESYSTEM);
		NetSocketUnix::make_default();
	}

	void TearDown() override {
		NetSocketUnix::cleanup();
		for (int i = 0; i < FileAccess::ACCESS_MAX; i++) {
			FileAccess::set_factory((FileAccess::AccessType)i, saved_fa[i]);
		}
		for (int i = 0; i < DirAccess::ACCESS_MAX; i++) {
			DirAccess::set_factory((DirAccess::AccessType)i, saved_da[i]);
		}
		std::error_code ec;
		fs::remove_all(tmp, ec);
	}

	std::string project() const { return tmp + "/project"; }
	std::string mirror(const std::string &p_rel = "") const { return project() + "/remote_filesystem_files" + (p_rel.empty() ? "" : "/" + p_rel); }

	static std::string read(const std::string &p_path) {
		std::ifstream f(p_path, std::ios::binary);
		std::stringstream ss;
		ss << f.rdbuf();
		return ss.str();
	}

	Error sync(FakeFileServer &p_server, const std::string &p_password, String &r_path) {
		const int port = p_server.start();
		r_path = String::utf8(project().c_str());
		const Error err = client.synchronize_with_server("127.0.0.1", port, String::utf8(p_password.c_str()), r_path);
		p_server.join();
		return err;
	}

	std::vector<std::string> cache_lines() const {
		std::vector<std::string> lines;
		std::ifstream f(project() + "/remote_filesystem.cache");
		std::string line;
		while (std::getline(f, line)) {
			if (!line.empty()) {
				lines.push_back(line);
			}
		}
		return lines;
	}
};

OS_Linux *RemoteFsSyncTest::os = nullptr;

TEST_F(RemoteFsSyncTest, FirstStartSendsHeaderAndReceivesTheFiles) {
	FakeFileServer server;
	server.answers = { { "a.txt", 100, "hello" }, { "dir/sub/b.bin", 200, std::string("\0\1\2", 3) } };
	String path;
	ASSERT_EQ(sync(server, "abc", path), OK);

	EXPECT_EQ(server.request.magic, "ZRFS");
	EXPECT_EQ(server.request.version, 1);
	std::vector<uint8_t> expected_password(32, 0);
	expected_password[0] = 'a';
	expected_password[1] = 'b';
	expected_password[2] = 'c';
	EXPECT_EQ(server.request.password, expected_password);
	ASSERT_EQ(server.request.tags.size(), 3u);
	EXPECT_EQ(server.request.tags[0], S(OS::get_singleton()->get_name().to_lower()));
	EXPECT_EQ(server.request.tags[1], "bptc");
	EXPECT_EQ(server.request.tags[2], "s3tc");
	EXPECT_EQ(server.request.list_size, 0);

	EXPECT_EQ(S(path), mirror());
	EXPECT_EQ(read(mirror("a.txt")), "hello");
	EXPECT_EQ(read(mirror("dir/sub/b.bin")), std::string("\0\1\2", 3));
	const std::vector<std::string> lines = cache_lines();
	ASSERT_EQ(lines.size(), 3u);
	EXPECT_EQ(lines[0], "1");
	EXPECT_EQ(lines[1].rfind("a.txt::100::", 0), 0u);
	EXPECT_EQ(lines[2].rfind("dir/sub/b.bin::200::", 0), 0u);
	EXPECT_TRUE(client.get_base_path().is_empty());
}

TEST_F(RemoteFsSyncTest, LaterStartsSendTheHeldFilesAndApplyChanges) {
	{
		FakeFileServer first;
		first.answers = { { "a.txt", 100, "one" }, { "b.txt", 200, "two" }, { "edited.txt", 300, "three" } };
		String path;
		ASSERT_EQ(sync(first, "pw", path), OK);
	}
	// A local edit moves the modification time: that file is dropped and asked for again.
	struct utimbuf times = { 12345, 12345 };
	ASSERT_EQ(utime(mirror("edited.txt").c_str(), &times), 0);

	FakeFileServer second;
	second.answers = { { "a.txt", 0, "" }, { "c.txt", 400, "four" } };
	String path;
	ASSERT_EQ(sync(second, "pw", path), OK);

	EXPECT_EQ(second.request.list, "a.txt::100\nb.txt::200\n");
	EXPECT_EQ(second.request.list_size, (int32_t)second.request.list.size());
	EXPECT_FALSE(fs::exists(mirror("a.txt")));
	EXPECT_FALSE(fs::exists(mirror("edited.txt")));
	EXPECT_EQ(read(mirror("b.txt")), "two");
	EXPECT_EQ(read(mirror("c.txt")), "four");

	const std::vector<std::string> lines = cache_lines();
	ASSERT_EQ(lines.size(), 3u);
	EXPECT_EQ(lines[1].rfind("c.txt::400::", 0), 0u);
	EXPECT_EQ(lines[2].rfind("b.txt::200::", 0), 0u);
}

TEST_F(RemoteFsSyncTest, LongPasswordsAreCut) {
	FakeFileServer server;
	const std::string password(40, 'p');
	String path;
	ASSERT_EQ(sync(server, password + "", path), OK);
	EXPECT_EQ(server.request.password, std::vector<uint8_t>(32, 'p'));
}

TEST_F(RemoteFsSyncTest, AFailedBodyRemovesItAndEveryLaterFile) {
	fs::create_directories(mirror());
	std::ofstream(mirror("c.txt")) << "stale";

	FakeFileServer server;
	server.answers = { { "a.txt", 1, "good" }, { "b.txt", 2, "lost" }, { "c.txt", 3, "never read" } };
	server.close_after_contents = 1;
	String path;
	ErrorCapture errors;
	ASSERT_EQ(sync(server, "", path), OK);

	EXPECT_TRUE(errors.has("Error retrieving file from remote filesystem: 'b.txt'."));
	EXPECT_EQ(read(mirror("a.txt")), "good");
	EXPECT_FALSE(fs::exists(mirror("b.txt")));
	EXPECT_FALSE(fs::exists(mirror("c.txt")));
	const std::vector<std::string> lines = cache_lines();
	ASSERT_EQ(lines.size(), 2u);
	EXPECT_EQ(lines[1].rfind("a.txt::1::", 0), 0u);
}

TEST_F(RemoteFsSyncTest, UnusableFileNamesStopTheSynchronisation) {
	for (const char *name : { "", "../outside.txt", "/etc/evil", "a/../../x" }) {
		SCOPED_TRACE(name);
		FakeFileServer server;
		server.answers = { { name, 5, "bad" } };
		String path;
		ErrorCapture errors;
		EXPECT_EQ(sync(server, "", path), ERR_CONNECTION_ERROR);
		EXPECT_EQ(S(path), project());
		ASSERT_FALSE(errors.empty());
		EXPECT_EQ(errors.last().message, "Invalid file name received from remote filesystem.");
	}
	EXPECT_FALSE(fs::exists(tmp + "/outside.txt"));
	EXPECT_FALSE(fs::exists(project() + "/remote_filesystem.cache"));
}

TEST_F(RemoteFsSyncTest, EmptyAnswerIsAValidUpdate) {
	FakeFileServer server;
	String path;
	EXPECT_EQ(sync(server, "", path), OK);
	EXPECT_EQ(S(path), mirror());
	EXPECT_EQ(cache_lines(), (std::vector<std::string>{ "1" }));
}

TEST_F(RemoteFsSyncTest, ServerThatClosesBeforeAnswering) {
	FakeFileServer server;
	server.close_before_answer = true;
	String path;
	ErrorCapture errors;
	EXPECT_EQ(sync(server, "", path), ERR_CONNECTION_ERROR);
	EXPECT_EQ(S(path), project());
	ASSERT_FALSE(errors.empty());
	EXPECT_TRUE(errors.last().message == "Remote filesystem server disconnected while waiting for file list" ||
			errors.last().message == "Remote filesystem server disconnected after sending header.");
	EXPECT_EQ(errors.last().error, "Condition \"tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED\" is true. Returning: ERR_CONNECTION_ERROR");
	EXPECT_FALSE(fs::exists(project() + "/remote_filesystem.cache"));
}

TEST_F(RemoteFsSyncTest, NoServerOrNoAddress) {
	Ref<TCPServer> probe;
	probe.instantiate();
	ASSERT_EQ(probe->listen(0, IPAddress("127.0.0.1")), OK);
	const int port = probe->get_local_port();
	probe->stop();

	String path = String::utf8(project().c_str());
	{
		ErrorCapture errors;
		const Error err = client.synchronize_with_server("127.0.0.1", port, "", path);
		EXPECT_TRUE(err == ERR_CANT_CONNECT || err == FAILED);
		EXPECT_TRUE(errors.has("Connection to remote file server (127.0.0.1, port " + std::to_string(port) + ") failed.") ||
				errors.has("Unable to open connection to remote file server (127.0.0.1, port " + std::to_string(port) + ") failed."));
	}
	EXPECT_EQ(S(path), project());
	{
		// No resolver is running in this suite: a name cannot become an address.
		ErrorCapture errors;
		EXPECT_EQ(client.synchronize_with_server("no.such.host", 6010, "", path), ERR_INVALID_PARAMETER);
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.last().error, "Condition \"!ip.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER");
		EXPECT_EQ(errors.last().message, "Unable to resolve remote filesystem server hostname: 'no.such.host'.");
	}
	EXPECT_TRUE(client.get_base_path().is_empty());
}

} // namespace
