#pragma once
// A TCP relay between a test's connections and the test server, on a port
// of 127.0.0.1 of its own, that cuts the links where a test says: just
// before the client's COMMIT reaches the server (the server never commits),
// or after the server answered it, before the answer reaches the client
// (the server committed; the client never hears), or before the COMMIT
// with the server left unaware of the cut. It can also refuse new
// links for a while, as a server that is not back yet. It runs on a thread
// of its own, as the client waits in the driver while a link is cut.

#include <QtGlobal>

#include <atomic>
#include <thread>

class CuttingProxy {
public:
    enum class Cut {
        None,
        BeforeCommit, // the client's COMMIT is dropped with the link
        AfterCommit,  // the COMMIT goes through; the server's answer is dropped with the link
        // The COMMIT is dropped with the client's side of the link only: the
        // server's side stays open, as on a network that fails silently, and
        // its session waits in its transaction, holding its locks.
        BeforeCommitUnnoticed,
    };

    // Relays to 127.0.0.1:targetPort.
    explicit CuttingProxy(int targetPort);
    ~CuttingProxy();
    CuttingProxy(const CuttingProxy&) = delete;
    CuttingProxy& operator=(const CuttingProxy&) = delete;

    int port() const { return port_; }
    // Cuts the link that carries the next COMMIT, the way given.
    void cutAtNextCommit(Cut how) { armed_.store(int(how)); }
    // How many links were cut at a COMMIT.
    int commitsCut() const { return commitsCut_.load(); }
    // Cuts every link at once (the server going away).
    void cutAll() { cutAll_.store(true); }
    // New links are closed as soon as they come (the server not back).
    void setRefusing(bool refusing) { refusing_.store(refusing); }
    // Links that were refused.
    int refused() const { return refused_.load(); }
    // Links relayed now.
    int links() const { return links_.load(); }

private:
    void run();

    int target_ = 0;
    int port_ = 0;
    int listener_ = -1;
    std::atomic<int> armed_{0};
    std::atomic<int> commitsCut_{0};
    std::atomic<int> refused_{0};
    std::atomic<int> links_{0};
    std::atomic<bool> cutAll_{false};
    std::atomic<bool> refusing_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
