#include "scene_test_common.h"

#include "core/io/ip.h"
#include "core/io/net_socket.h"
#include "core/io/stream_peer_gzip.h"
#include "core/io/stream_peer_tcp.h"
#include "core/os/os.h"
#include "drivers/unix/file_access_unix.h"
#include "drivers/unix/ip_unix.h"
#include "drivers/unix/net_socket_unix.h"
#include "platform/linux/os_linux.h"
#include "scene/main/http_request.h"
#include "test_error_capture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace {

// A small HTTP server on 127.0.0.1: one canned response per path, one request per
// connection, and a record of every request it read.
class LoopbackServer {
	int listener = -1;
	std::thread thread;
	std::atomic<bool> stopping{ false };

	void serve(int p_fd) {
		std::string request;
		char buffer[4096];
		while (request.find("\r\n\r\n") == std::string::npos) {
			const ssize_t n = recv(p_fd, buffer, sizeof(buffer), 0);
			if (n <= 0) {
				close(p_fd);
				return;
			}
			request.append(buffer, n);
		}
		{
			std::lock_guard<std::mutex> lock(mutex);
			requests.push_back(request);
		}
		const size_t sp1 = request.find(' ');
		const size_t sp2 = request.find(' ', sp1 + 1);
		const std::string path = request.substr(sp1 + 1, sp2 - sp1 - 1);
		std::string response;
		{
			std::lock_guard<std::mutex> lock(mutex);
			auto it = responses.find(path);
			response = it != responses.end() ? it->second : "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
		}
		if (response == "silence") {
			while (!stopping.load()) {
				std::this_thread::sleep_for(std::chrono::milliseconds(5));
			}
		} else {
			send(p_fd, response.data(), response.size(), MSG_NOSIGNAL);
		}
		close(p_fd);
	}

public:
	int port = 0;
	std::mutex mutex;
	std::map<std::string, std::string> responses;
	std::vector<std::string> requests;

	bool start() {
		listener = socket(AF_INET, SOCK_STREAM, 0);
		sockaddr_in addr = {};
		addr.sin_family = AF_INET;
		addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		addr.sin_port = 0;
		if (bind(listener, (sockaddr *)&addr, sizeof(addr)) != 0 || listen(listener, 8) != 0) {
			return false;
		}
		socklen_t len = sizeof(addr);
		getsockname(listener, (sockaddr *)&addr, &len);
		port = ntohs(addr.sin_port);
		thread = std::thread([this] {
			while (!stopping.load()) {
				const int fd = accept(listener, nullptr, nullptr);
				if (fd < 0) {
					return;
				}
				serve(fd);
			}
		});
		return true;
	}

	void stop() {
		stopping = true;
		shutdown(listener, SHUT_RDWR);
		close(listener);
		if (thread.joinable()) {
			thread.join();
		}
	}

	std::string last_request() {
		std::lock_guard<std::mutex> lock(mutex);
		return requests.empty() ? std::string() : requests.back();
	}
};

std::string body_of(const PackedByteArray &p_body) {
	return std::string((const char *)p_body.ptr(), p_body.size());
}

// Records the one completion of a request.
class Completion : public Object {
	ZVCLASS(Completion, Object);

public:
	int count = 0;
	int result = -1;
	int code = -1;
	PackedStringArray headers;
	PackedByteArray body;
	void done(int p_result, int p_code, const PackedStringArray &p_headers, const PackedByteArray &p_body) {
		count++;
		result = p_result;
		code = p_code;
		headers = p_headers;
		body = p_body;
	}
};

} // namespace

class HTTPRequestTest : public SceneTest {
protected:
	static OS_Linux *os;
	static IP *ip;
	LoopbackServer server;
	HTTPRequest *http = nullptr;
	Completion completion;

	static void SetUpTestSuite() {
		SceneTest::SetUpTestSuite();
		if (!OS::get_singleton()) {
			os = new OS_Linux;
		}
		NetSocketUnix::make_default();
		IP_Unix::make_default();
		FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_FILESYSTEM);
		if (!ClassDB::class_exists("StreamPeerTCP")) {
			ClassDB::register_abstract_class<StreamPeer>();
			ClassDB::register_class<StreamPeerTCP>();
		}
		if (!ClassDB::class_exists("StreamPeerGZIP")) {
			ClassDB::register_class<StreamPeerGZIP>();
		}
		if (!IP::get_singleton()) {
			ip = IP::create();
		}
		if (!ClassDB::class_exists("Completion")) {
			ClassDB::register_class<Completion>();
		}
	}

	void SetUp() override {
		SceneTest::SetUp();
		ASSERT_TRUE(server.start());
		http = memnew(HTTPRequest);
		root()->add_child(http);
		http->connect("request_completed", callable_mp(&completion, &Completion::done));
	}

	void TearDown() override {
		server.stop();
		SceneTest::TearDown();
	}

	String url(const char *p_path) const {
		return "http://127.0.0.1:" + String::num_int64(server.port) + p_path;
	}

	// Steps frames until the request completes (bounded, never a timed assertion).
	bool run_until_done() {
		for (int i = 0; i < 20000 && completion.count == 0; i++) {
			tree->process(0.001);
			std::this_thread::sleep_for(std::chrono::microseconds(200));
		}
		return completion.count == 1;
	}
};

OS_Linux *HTTPRequestTest::os = nullptr;
IP *HTTPRequestTest::ip = nullptr;

TEST_F(HTTPRequestTest, GetsABodyAndSendsTheHeaders) {
	server.responses["/hello?x=1"] = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello";
	ASSERT_EQ(http->request_raw(url("/hello?x=1#frag"), { "X-Test: 1" }), OK);
	ASSERT_TRUE(run_until_done());
	EXPECT_EQ(completion.result, HTTPRequest::RESULT_SUCCESS);
	EXPECT_EQ(completion.code, 200);
	EXPECT_EQ(body_of(completion.body), "hello");
	const std::string req = server.last_request();
	EXPECT_EQ(req.rfind("GET /hello?x=1 HTTP/1.1\r\n", 0), 0u);
	EXPECT_NE(req.find("X-Test: 1\r\n"), std::string::npos);
	EXPECT_NE(req.find("Accept-Encoding: gzip, deflate\r\n"), std::string::npos);
	EXPECT_EQ(req.find("frag"), std::string::npos);
	EXPECT_EQ(http->get_http_client_status(), HTTPClient::STATUS_DISCONNECTED);

	// A new request from the completion is accepted; an own Accept-Encoding line is kept.
	completion.count = 0;
	ASSERT_EQ(http->request_raw(url("/hello?x=1"), { "  accept-ENCODING: identity" }), OK);
	EXPECT_EQ(http->request_raw(url("/hello?x=1")), ERR_BUSY);
	ASSERT_TRUE(run_until_done());
	EXPECT_EQ(server.last_request().find("gzip, deflate"), std::string::npos);
}

TEST_F(HTTPRequestTest, RedirectsAndTheirLimit) {
	server.responses["/moved"] = "HTTP/1.1 302 Found\r\nLocation: /hello\r\nContent-Length: 0\r\n\r\n";
	server.responses["/hello"] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi";
	ASSERT_EQ(http->request_raw(url("/moved")), OK);
	ASSERT_TRUE(run_until_done());
	EXPECT_EQ(completion.result, HTTPRequest::RESULT_SUCCESS);
	EXPECT_EQ(body_of(completion.body), "hi");

	// A location line without the blank after the colon is not followed.
	completion.count = 0;
	server.responses["/odd"] = "HTTP/1.1 302 Found\r\nLocation:/hello\r\nContent-Length: 0\r\n\r\n";
	ASSERT_EQ(http->request_raw(url("/odd")), OK);
	ASSERT_TRUE(run_until_done());
	EXPECT_EQ(completion.code, 302);

	completion.count = 0;
	http->set_max_redirects(0);
	ASSERT_EQ(http->request_raw(url("/moved")), OK);
	ASSERT_TRUE(run_until_done());
	EXPECT_EQ(completion.result, HTTPRequest::RESULT_REDIRECT_LIMIT_REACHED);
	EXPECT_EQ(completion.code, 302);
	EXPECT_TRUE(completion.body.is_empty());
}

TEST_F(HTTPRequestTest, SizeLimitEmptyBodiesAndGzip) {
	server.responses["/big"] = "HTTP/1.1 200 OK\r\nContent-Length: 101\r\n\r\n" + std::string(101, 'x');
	server.responses["/empty"] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
	Ref<StreamPeerGZIP> gz;
	gz.instantiate();
	gz->start_compression(false);
	const std::string text(1000, 'a');
	int sent = 0;
	gz->put_partial_data((const uint8_t *)text.data(), text.size(), sent);
	gz->finish();
	std::string packed(gz->get_available_bytes(), '\0');
	gz->get_data((uint8_t *)packed.data(), packed.size());
	server.responses["/gz"] = "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " + std::to_string(packed.size()) + "\r\n\r\n" + packed;

	http->set_body_size_limit(100);
	ASSERT_EQ(http->request_raw(url("/big")), OK);
	ASSERT_TRUE(run_until_done());
	EXPECT_EQ(completion.result, HTTPRequest::RESULT_BODY_SIZE_LIMIT_EXCEEDED);

	completion.count = 0;
	ASSERT_EQ(http->request_raw(url("/gz")), OK);
	ASSERT_TRUE(run_until_done());
	EXPECT_EQ(completion.result, HTTPRequest::RESULT_BODY_SIZE_LIMIT_EXCEEDED); // Inflated bytes count.

	completion.count = 0;
	http->set_body_size_limit(-1);
	ASSERT_EQ(http->request_raw(url("/gz")), OK);
	ASSERT_TRUE(run_until_done());
	EXPECT_EQ(completion.result, HTTPRequest::RESULT_SUCCESS);
	EXPECT_EQ(body_of(completion.body), text);

	completion.count = 0;
	ASSERT_EQ(http->request_raw(url("/empty")), OK);
	ASSERT_TRUE(run_until_done());
	EXPECT_EQ(completion.result, HTTPRequest::RESULT_SUCCESS);
	EXPECT_TRUE(completion.body.is_empty());
}

TEST_F(HTTPRequestTest, DownloadsToAFile) {
	server.responses["/file"] = "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\nfile body!\n";
	char dir_template[] = "/tmp/scene_http_XXXXXX";
	ASSERT_NE(mkdtemp(dir_template), nullptr);
	const String path = String(dir_template) + "/out.bin";
	http->set_download_file(path);
	ASSERT_EQ(http->request_raw(url("/file")), OK);
	ASSERT_TRUE(run_until_done());
	EXPECT_EQ(completion.result, HTTPRequest::RESULT_SUCCESS);
	EXPECT_TRUE(completion.body.is_empty());
	Ref<FileAccess> f = FileAccess::open(path, FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_as_utf8_string(), "file body!\n");
	f.unref();
	unlink(path.utf8().get_data());
	rmdir(dir_template);

	completion.count = 0;
	http->set_download_file(String(dir_template) + "/missing/dir/out.bin");
	ASSERT_EQ(http->request_raw(url("/file")), OK);
	ASSERT_TRUE(run_until_done());
	EXPECT_EQ(completion.result, HTTPRequest::RESULT_DOWNLOAD_FILE_CANT_OPEN);
}

TEST_F(HTTPRequestTest, ThreadedRequestAndTimeout) {
	server.responses["/hello"] = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello";
	server.responses["/never"] = "silence";
	http->set_use_threads(true);
	ASSERT_EQ(http->request_raw(url("/hello")), OK);
	ASSERT_TRUE(run_until_done());
	EXPECT_EQ(completion.result, HTTPRequest::RESULT_SUCCESS);
	EXPECT_EQ(body_of(completion.body), "hello");

	completion.count = 0;
	http->set_use_threads(false);
	http->set_timeout(0.05);
	ASSERT_EQ(http->request_raw(url("/never")), OK);
	ASSERT_TRUE(run_until_done());
	EXPECT_EQ(completion.result, HTTPRequest::RESULT_TIMEOUT);
	EXPECT_EQ(completion.code, 0);
}

TEST_F(HTTPRequestTest, BadUrlsAndRefusedSettings) {
	struct Case {
		const char *url;
		Error error;
		const char *message;
	};
	const Case cases[] = {
		{ "example.com/x", ERR_INVALID_PARAMETER, "Invalid URL scheme: ''." },
		{ "ftp://example.com/", ERR_INVALID_PARAMETER, "Invalid URL scheme: 'ftp://'." },
		{ "http://:80/", ERR_INVALID_PARAMETER, "Error parsing URL" },
	};
	http->set_timeout(0.01);
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(http->request_raw(c.url), c.error) << c.url;
		EXPECT_TRUE(capture.has(c.message)) << c.url;
	}
	// A refused URL leaves no time-out behind to report a request that never started.
	for (int i = 0; i < 5; i++) {
		tree->process(0.01);
	}
	EXPECT_EQ(completion.count, 0);
	http->set_timeout(0);
	ErrorCapture capture;
	http->request_raw("HTTPS://127.0.0.1"); // Connecting needs TLS; only the parsed parts matter here.
	EXPECT_TRUE(http->is_secure());
	EXPECT_EQ(http->get_port(), 443);
	EXPECT_EQ(http->get_request_path(), "/");
	EXPECT_EQ(http->get_host(), "127.0.0.1");
	http->cancel_request();
	http->set_timeout(-1);
	EXPECT_TRUE(capture.has("p_timeout < 0"));

	HTTPRequest *outside = memnew(HTTPRequest);
	EXPECT_EQ(outside->request_raw(url("/x")), ERR_UNCONFIGURED);
	memdelete(outside);
}
