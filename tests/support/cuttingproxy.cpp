/*
 * Forwards TCP connections from a free loopback port to a local server, and can break a connection
 * just as a COMMIT crosses it. The constructor opens the listener and starts a thread in run,
 * which polls the listener and both sockets of each link and copies bytes each way. Its loop takes
 * orders from atomic members: a one-shot cut mode, a request to close every link, and a refusal of
 * new connections. It counts live links, cut commits and refusals. The destructor stops and joins
 * the thread before closing the listener.
 */
#include "support/cuttingproxy.h"

#include <QByteArray>
#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

// The protocol's simple query "COMMIT" from the client, and the server's
// "command complete" for it: a type byte, the length (11) and the text.
const QByteArray CommitQuery = QByteArray("Q\0\0\0\x0b" "COMMIT\0", 12);
const QByteArray CommitDone = QByteArray("C\0\0\0\x0b" "COMMIT\0", 12);

struct Link {
    int client = -1;
    int server = -1;
    QByteArray clientTail; // the last bytes from the client, for a COMMIT split over two reads
    QByteArray serverTail;
    bool swallowing = false; // the COMMIT went through: the answer is dropped with the link
};

void closeLink(Link& l)
{
    if (l.client >= 0) ::close(l.client);
    if (l.server >= 0) ::close(l.server);
    l.client = l.server = -1;
}

// Loops because send may take only part of the data; MSG_NOSIGNAL turns a write to a vanished peer
// into an error instead of SIGPIPE.
bool sendAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= n;
    }
    return true;
}

int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    // Disables Nagle's delay so short protocol messages pass through at once.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// Whether the pattern is in what came now, or spans it and the tail kept.
bool seen(QByteArray& tail, const QByteArray& data, const QByteArray& pattern)
{
    // Keeping pattern size minus one bytes (11 here) catches a pattern split anywhere across
    // reads, yet the tail alone can never hold a whole match.
    const QByteArray scan = tail + data;
    tail = scan.right(pattern.size() - 1);
    return scan.contains(pattern);
}

} // namespace

CuttingProxy::CuttingProxy(int targetPort) : target_(targetPort)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // Port 0 lets the system choose; getsockname then reads the chosen port for port_.
    a.sin_port = 0;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
        qFatal("cutting proxy: cannot listen on 127.0.0.1");
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
}

CuttingProxy::~CuttingProxy()
{
    stop_.store(true);
    thread_.join();
    ::close(listener_);
}

void CuttingProxy::run()
{
    QList<Link> links;
    QList<int> stranded; // the server's sides of links cut unnoticed
    char buffer[16384];
    while (!stop_.load()) {
        // exchange clears the request as it takes it, so it closes only the links open now.
        if (cutAll_.exchange(false))
            for (Link& l : links) closeLink(l);
        links.removeIf([](const Link& l) { return l.client < 0; });
        links_.store(int(links.size()));

        std::vector<pollfd> fds;
        // Slot 0 is the listener; link i has its client at 1 + 2i and its server at 2 + 2i, which
        // holds because new links are appended only after the pass over links.
        fds.push_back({listener_, POLLIN, 0});
        for (const Link& l : links) {
            fds.push_back({l.client, POLLIN, 0});
            fds.push_back({l.server, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), 20) <= 0) continue;

        for (qsizetype i = 0; i < links.size(); ++i) {
            Link& l = links[i];
            const short fromClient = fds[size_t(1 + 2 * i)].revents;
            const short fromServer = fds[size_t(2 + 2 * i)].revents;
            if (fromClient & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(l.client, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    closeLink(l);
                    continue;
                }
                // Wraps the buffer without copying; valid only until the next recv.
                const QByteArray data = QByteArray::fromRawData(buffer, n);
                const Cut how = Cut(armed_.load());
                // The first link to send a COMMIT disarms the proxy, so each arming cuts once.
                if (how != Cut::None && seen(l.clientTail, data, CommitQuery)) {
                    armed_.store(int(Cut::None));
                    // Kept open in stranded, so the server does not see the client leave until run
                    // ends.
                    if (how == Cut::BeforeCommitUnnoticed) {
                        stranded.append(l.server);
                        l.server = -1;
                    }
                    // Other modes drop the COMMIT unsent; AfterCommit forwards it and waits for
                    // the server's answer.
                    if (how != Cut::AfterCommit) {
                        commitsCut_.fetch_add(1);
                        closeLink(l);
                        continue;
                    }
                    l.swallowing = true;
                }
                if (!sendAll(l.server, buffer, n)) {
                    closeLink(l);
                    continue;
                }
            }
            if (fromServer & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(l.server, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    closeLink(l);
                    continue;
                }
                // Everything up to the server's command-complete is dropped, then the link closes:
                // the commit is made but the client never learns it.
                if (l.swallowing) {
                    // The server committed and says so: the client never hears it.
                    if (seen(l.serverTail, QByteArray::fromRawData(buffer, n), CommitDone)) {
                        commitsCut_.fetch_add(1);
                        closeLink(l);
                    }
                    continue;
                }
                if (!sendAll(l.client, buffer, n)) closeLink(l);
            }
        }

        if (fds[0].revents & POLLIN) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            // Accepted and closed at once, so the client sees the connection drop rather than
            // hang.
            if (refusing_.load()) {
                refused_.fetch_add(1);
                ::close(client);
                continue;
            }
            const int server = connectTo(target_);
            if (server < 0) {
                ::close(client);
                continue;
            }
            const int one = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            links.append(Link{client, server, {}, {}, false});
        }
    }
    // On stop, every link socket is closed, stranded server sides included.
    for (Link& l : links) closeLink(l);
    for (int fd : stranded) ::close(fd);
}
